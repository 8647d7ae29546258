// The console at run time: what "%c" writes, the input's look-ahead at the
// buffer's edge, and the faults that stop the program.  (The texts that
// must not compile are tests/misuse_fixture.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "console.h"
#include "feed.h"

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
