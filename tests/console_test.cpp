// The console's text cache: a text is written as it stands at each call,
// wherever the caller keeps it, however many texts there are.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "conio.h"
#include "console.h"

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

TEST(Console, OneBufferWithTwoTexts)
{
    std::string out = written(CS_UTF8, [] {
        char buf[32];
        std::strcpy(buf, "one ");
        con_printf(buf);
        std::strcpy(buf, "two ");
        con_printf(buf);
        std::strcpy(buf, "three ");  // longer than the text before it
        con_printf(buf);
        std::strcpy(buf, "4");  // shorter
        con_printf(buf);
        std::strcpy(buf, "%.2f ");  // a conversion where there was none
        con_printf(buf, 2.625);
    });
    EXPECT_EQ(out, "one two three 42.62 ");
}

TEST(Console, MoreTextsThanTheCacheHolds)
{
    static char texts[300][8];
    for (int i = 0; i < 300; i++)
        std::snprintf(texts[i], sizeof texts[i], "<%d>", i);
    std::string want;
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 300; i++)
            want += texts[i];
    std::string out = written(CS_SJIS, [] {
        for (int round = 0; round < 2; round++)
            for (auto &t : texts)
                con_printf(t);
    });
    EXPECT_EQ(out, want);
}

// Only the program's own read-only data is taken as unchanging; every
// buffer a caller can write is compared.  (Told on Linux and Windows.)
TEST(Console, LiteralsAreReadOnlyBuffersAreNot)
{
    static char in_data[8] = "data";
    char on_stack[8] = "stack";
    std::string on_heap(40, 'h');
    const char *literal = "     ベース抵抗  (KΩ)？ ";
#if defined(__linux__) || defined(_WIN32)
    EXPECT_TRUE(conio_read_only(literal, std::strlen(literal) + 1));
#endif
    EXPECT_FALSE(conio_read_only(in_data, sizeof in_data));
    EXPECT_FALSE(conio_read_only(on_stack, sizeof on_stack));
    EXPECT_FALSE(conio_read_only(on_heap.c_str(), on_heap.size() + 1));
}

}  // namespace
