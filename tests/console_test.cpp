// The console at run time: what "%c" writes, the input's look-ahead at the
// buffer's edge, and the faults that stop the program.  (The texts that
// must not compile are tests/misuse_fixture.cpp.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "console.h"
#include "feed.h"
#include "render.h"

namespace {

std::string written(charset cs, void (*write)())
{
    std::string out;
    con_set_charset(cs);
    con_set_sink(&out);
    write();
    con_set_sink(nullptr);
    return out;
}

// ESC and the other control codes that the old console showed nothing for
// are not written; those it acted on are.
TEST(Console, CharacterConversion)
{
    for (charset cs : {CS_UTF8, CS_SJIS}) {
        std::string out = written(cs, [] {
            con_printf("%c", 27);
            con_printf("%c", 'A');
            con_printf("%c", 0);
            con_printf("%c", '\n');
            con_printf("%c", 0x7F);
            con_printf("%c", '\t');
            con_printf("%c", 1);
        });
        EXPECT_EQ(out, "A\n\t");
    }
}

TEST(ConsoleDeathTest, CharacterMustBeAscii)
{
    EXPECT_DEATH(written(CS_UTF8, [] { con_printf("%c", 0xE9); }), "\"%c\" takes an ASCII character");
    EXPECT_DEATH(written(CS_SJIS, [] { con_printf("%c", -1); }), "\"%c\" takes an ASCII character");
}

// What the texts that write() writes come to through standard output, here
// a file: the usual way, straight into the console's output buffer.
std::string through_stdout(void (*write)())
{
    std::fflush(stdout);
    std::FILE *f = std::tmpfile();
    int saved = dup(1);
    if (f == nullptr || saved < 0 || dup2(fileno(f), 1) < 0)
        return "cannot redirect standard output";
    con_set_sink(nullptr);
    con_set_charset(CS_UTF8);
    write();
    con_flush();
    dup2(saved, 1);
    close(saved);
    std::string got;
    std::rewind(f);
    for (int c; (c = std::getc(f)) != EOF;)
        got += static_cast<char>(c);
    std::fclose(f);
    return got;
}

// n bytes of plain text.
void filler(std::size_t n)
{
    for (; n >= 8; n -= 8)
        con_printf("xxxxxxx\n");
    for (; n > 0; n--)
        con_printf("%c", 'x');
}

// The longest results, 40 digits (one decimal from 1e38 on) and a sign,
// written at every place across the output buffer's edge, each followed by
// more than a buffer of text before the buffer is written: what comes out
// is what a sink gets.
void results_at_the_edge()
{
    const std::size_t buffer = 1 << 16;  // the console's output buffer
    for (std::size_t before = 0; before < 80; before++) {
        con_flush();
        filler(buffer - before);
        con_printf("     コレクタ電流は  %.2fｍＡ　\n", -3.4e38);
        con_printf("%c", 'y');
        filler(buffer + 100);
    }
}

TEST(Console, LongestResultsAcrossTheBufferEdge)
{
    std::string want = written(CS_UTF8, results_at_the_edge);
    std::string got = through_stdout(results_at_the_edge);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
    char num[RENDER2_MAX];
    std::size_t n = render2(-3.4e38, num);
    EXPECT_EQ(n, 42u);  // a sign, 40 digits, the point
    EXPECT_NE(want.find("は  " + std::string(num, n) + "ｍＡ　\ny"), std::string::npos);
}

// Every k below CON_PEEK_MAX is seen, however the input lies in the buffer:
// here across its refill, with the bytes before it consumed.
TEST(Console, PeekAheadAtTheBufferEdge)
{
    std::string in(200000, 'x');
    for (std::size_t i = 0; i < in.size(); i += 7)
        in[i] = static_cast<char>('a' + i % 26);
    feed(in);
    for (std::size_t at = 0; at + CON_PEEK_MAX < in.size(); at += 65531) {
        for (std::size_t k = 0; k < CON_PEEK_MAX; k++)
            ASSERT_EQ(con_peek(k), static_cast<unsigned char>(in[at + k])) << at << "+" << k;
        con_drop(65531);
    }
    feed("12");
    EXPECT_EQ(con_peek(CON_PEEK_MAX - 1), -1);
    EXPECT_EQ(con_peek(1), '2');
}

TEST(ConsoleDeathTest, PeekBeyondItsReachIsAFault)
{
    feed(std::string(100000, '1'));
    EXPECT_DEATH(con_peek(CON_PEEK_MAX), "con_peek looks too far ahead");
    EXPECT_DEATH(con_peek(65536), "con_peek looks too far ahead");
}

}  // namespace
