// The console's text cache: a text is written as it stands at each call,
// wherever the caller keeps it, however many texts there are.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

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

}  // namespace
