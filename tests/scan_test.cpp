// The input conversions "%f" and "%d".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "feed.h"
#include "scan.h"
#include "scan_cases.h"

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float untouched = -12345.0f;

struct fcase {
    const char *in;
    int got;
    float want;  // untouched where nothing is stored
    const char *left;
};

const fcase fcases[] = {
    {"12\n", 1, 12.0f, "\n"},
    {"  \n\n\t 4.7 x", 1, 4.7f, " x"},
    {"+5", 1, 5.0f, ""},
    {".5\n", 1, 0.5f, "\n"},
    {"5.", 1, 5.0f, ""},
    {"0.1", 1, 0.1f, ""},
    {"1.5e3", 1, 1500.0f, ""},
    {"1E-2", 1, 0.01f, ""},
    {"2e+1 ", 1, 20.0f, " "},
    {"1.2.3", 1, 1.2f, ".3"},
    {"999\n", 1, 999.0f, "\n"},
    // CR LF line ends (a batch from Windows), and the other white space
    {"12\r\n", 1, 12.0f, "\r\n"},
    {"\r\n\r\n4.7\r\n", 1, 4.7f, "\r\n"},
    {"\v\f\r 5\t", 1, 5.0f, "\t"},
    // an "e" without exponent digits is not taken
    {"1e\n", 1, 1.0f, "e\n"},
    {"1e+\n", 1, 1.0f, "e+\n"},
    {"7ex", 1, 7.0f, "ex"},
    // the words, upper case and directly after a sign
    {"+INF\n", 1, inf, "\n"},
    {"-INF", 1, -inf, ""},
    {"+INFINITY", 1, inf, "INITY"},
    // beyond and at the edges of the float range
    {"1e39", 1, inf, ""},
    {"-1e39", 1, -inf, ""},
    {"3.4028235e38", 1, std::numeric_limits<float>::max(), ""},
    {"3.4028236e38", 1, inf, ""},
    {"1.4e-45", 1, std::numeric_limits<float>::denorm_min(), ""},
    {"1e-46", 1, 0.0f, ""},
    {"1e999999999999999999999999", 1, inf, ""},
    // extended first, then float: this is the tie 1 + 2^-24 once in the
    // extended format, so it goes to the even float, 1; only a value above
    // the extended tie rounds up
    {"1.0000000596046447754448351086242752217003726400434970855712890625", 1, 1.0f, ""},
    {"1.00000005960464477544483510862427522170037264004349708557128906251", 1, 1.00000012f, ""},
    // not a number: nothing stored, the rest of the line dropped
    {"INF\n5", 0, untouched, "5"},
    {"+inf\n5", 0, untouched, "5"},
    {"abc def\n7", 0, untouched, "7"},
    {"abc\r\n7\r\n", 0, untouched, "7\r\n"},
    {"-\n8", 0, untouched, "8"},
    {".\n", 0, untouched, ""},
    {"+.e5\n", 0, untouched, ""},
    {"+IN5\nx", 0, untouched, "x"},
    {"\x1b[2J\n1", 0, untouched, "1"},
    {"xyz", 0, untouched, ""},
    // the end of input before a number
    {"", EOF, untouched, ""},
    {"  \n \n", EOF, untouched, ""},
    {"\r\n\r\n\v\f", EOF, untouched, ""},
};

bool same_float(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ScanFloat, Table)
{
    for (const fcase &c : fcases) {
        feed(c.in);
        float v = untouched;
        EXPECT_EQ(con_scanf("%f", &v), c.got) << c.in;
        EXPECT_TRUE(same_float(v, c.want)) << c.in << " gave " << v;
        EXPECT_EQ(rest(), c.left) << c.in;
    }
}

TEST(ScanFloat, SignedZeroAndNaNs)
{
    float v = 1;
    feed("-0");
    ASSERT_EQ(con_scanf("%f", &v), 1);
    EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(std::signbit(v));

    feed("+NAN -NAN");
    ASSERT_EQ(con_scanf("%f", &v), 1);
    EXPECT_TRUE(std::isnan(v));
    EXPECT_FALSE(std::signbit(v));
    ASSERT_EQ(con_scanf("%f", &v), 1);
    EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(std::signbit(v));
}

// Entries far longer than anything kept are still converted exactly.
TEST(ScanFloat, VeryLongDigitStrings)
{
    const std::string zeros(1000000, '0');
    struct {
        std::string in;
        float want;
    } const cases[] = {
        {zeros + "12", 12.0f},
        {"1" + zeros, inf},
        {"0." + zeros + "1e1000001", 1.0f},
        {"1" + zeros + "e-1000000", 1.0f},
        // the extended tie of above, and just above it a million digits on
        {"1.0000000596046447754448351086242752217003726400434970855712890625" + zeros, 1.0f},
        {"1.0000000596046447754448351086242752217003726400434970855712890625" + zeros + "1",
         1.00000012f},
        {"-0." + zeros, -0.0f},
    };
    for (const auto &c : cases) {
        feed(c.in + "\nnext");
        float v = untouched;
        EXPECT_EQ(con_scanf("%f", &v), 1);
        EXPECT_TRUE(same_float(v, c.want)) << c.in.substr(0, 70) << " gave " << v;
        EXPECT_EQ(rest(), "\nnext");
    }
}

struct dcase {
    const char *in;
    int got;
    std::int16_t want;
    const char *left;
};

const dcase dcases[] = {
    {"1\n", 1, 1, "\n"},
    {"  999", 1, 999, ""},
    {"\r\n1\r\n", 1, 1, "\r\n"},
    {"\v\f\r999", 1, 999, ""},
    {"+7", 1, 7, ""},
    {"-1", 1, -1, ""},
    // 16 bits kept, as a signed number
    {"65537", 1, 1, ""},
    {"65535", 1, -1, ""},
    {"32768", 1, -32768, ""},
    {"-32769", 1, 32767, ""},
    {"123456789012345678901234567890", 1, 2770, ""},
    // the point ends the number and stays
    {"1.5\n", 1, 1, ".5\n"},
    {"2e5", 1, 2, "e5"},
    {"x\n1", 0, -9, "1"},
    {"-\n", 0, -9, ""},
    {"+INF", 0, -9, ""},
    {"", EOF, -9, ""},
    {"\r\n", EOF, -9, ""},
};

TEST(ScanInt, Table)
{
    for (const dcase &c : dcases) {
        feed(c.in);
        std::int16_t v = -9;
        EXPECT_EQ(con_scanf("%d", &v), c.got) << c.in;
        EXPECT_EQ(v, c.want) << c.in;
        EXPECT_EQ(rest(), c.left) << c.in;
    }
}

TEST(ScanInt, VeryLongNumberKeepsLow16Bits)
{
    std::int16_t v = -9;
    feed("1" + std::string(1000000, '0') + "7\n");  // 10^1000001 + 7 = 7 mod 2^16
    EXPECT_EQ(con_scanf("%d", &v), 1);
    EXPECT_EQ(v, 7);
}

// The table that the page's tests read too (scan_cases.tsv): what each
// conversion takes of its input and leaves unread.
std::string unescaped(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        const char *from = "nrtvf\\", *to = "\n\r\t\v\f\\";
        if (const char *k = std::strchr(from, c); k != nullptr && c != '\0') {
            out += to[k - from];
        } else if (c == 'x' && i + 2 < s.size() + 1) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            ADD_FAILURE() << "unknown escape \\" << c << " in scan_cases.tsv";
        }
    }
    return out;
}

TEST(ScanShared, TakesWhatTheTableSays)
{
    std::string all = scan_cases;
    int cases = 0;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t nl = all.find('\n', at);
        std::string row = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? all.size() : nl + 1;
        if (row.empty() || row[0] == '#')
            continue;
        std::string f[4];
        for (int i = 0, from = 0; i < 4; i++) {
            std::size_t tab = i < 3 ? row.find('\t', from) : row.size();
            ASSERT_NE(tab, std::string::npos) << row;
            f[i] = row.substr(from, tab - from);
            from = static_cast<int>(tab) + 1;
        }
        const std::string in = unescaped(f[1]), taken = f[2], left = unescaped(f[3]);
        feed(in);
        int got;
        if (f[0] == "%f") {
            float v;
            got = con_scanf("%f", &v);
        } else {
            ASSERT_EQ(f[0], "%d") << row;
            std::int16_t v;
            got = con_scanf("%d", &v);
        }
        bool blank = in.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
        EXPECT_EQ(got, taken != "-" ? 1 : blank ? EOF : 0) << row;
        EXPECT_EQ(rest(), left) << row;
        if (taken != "-") {
            std::string before = in.substr(0, in.size() - left.size());
            EXPECT_EQ(before.substr(before.find_first_not_of(" \t\n\v\f\r")), taken) << row;
        }
        cases++;
    }
    EXPECT_GT(cases, 0);
}

}  // namespace
