// The console texts as the compiler encodes them: their Shift_JIS bytes and
// the columns they take, in Shift_JIS and, with the blanks added for narrow
// letters, in UTF-8; the places of their conversion and Greek letters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "columns.h"
#include "console.h"
#include "format.h"
#include "text.h"

namespace {

std::string bytes_of(const con_form &f) { return std::string(f.bytes, f.len); }

// The con_text that the compiler makes of a literal.
#define con_encode(s) con_encoded<s>::text

struct tcase {
    const con_text &encoded;
    std::size_t bytes;    // Shift_JIS, without "%.2f"
    std::size_t columns;  // on the console, the number of a result line excluded
};

// Every text that the calculator writes; the byte counts of the result lines
// are those of their formats, "%.2f" included.
constexpr tcase texts[] = {
    {con_encode("                ******   Velmorandiskarthen   *****\n\n"), 53, 51},  // banner
    {con_encode("     ＶCC = 電源電圧        "), 28, 28},  // legend row 1, left
    {con_encode("ＶC  = コレクタ電圧\n"), 20, 19},  // legend row 1, right
    {con_encode("     ＲB  = ベース抵抗      "), 28, 28},  // legend row 2, left
    {con_encode("ＲC  = コレクタ抵抗\n"), 20, 19},  // legend row 2, right
    {con_encode("     ｈFE = 電流増幅率      "), 28, 28},  // legend row 3, left
    {con_encode("ＶBE = ﾍﾞｰｽ･ｴﾐｯﾀ電圧\n"), 21, 20},  // legend row 3, right
    {con_encode("\n     知りたい項目以外の入力をしてください。"), 44, 43},  // instruction, first part
    {con_encode("（知りたい項目は999を入力）\n\n"), 29, 27},  // instruction, second part
    {con_encode("　　 電源電圧      (V)？ "), 25, 25},  // Vcc prompt
    {con_encode("     コレクタ電圧  (V)？ "), 25, 25},  // Vc prompt
    {con_encode("     ベース抵抗  (KΩ)？ "), 25, 25},  // Rb prompt
    {con_encode("     コレクタ抵抗(KΩ)？ "), 25, 25},  // Rc prompt
    {con_encode("     電流増幅率       ？ "), 25, 25},  // Hfe prompt
    {con_encode("     ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？ "), 25, 25},  // Vbe prompt
    {con_encode("      入力値が不適です。\n"), 25, 24},  // invalid-input message
    {con_encode("\n\n        継続-----1\n"), 21, 18},  // continue menu, row 1
    {con_encode("        終了---999\n"), 19, 18},  // continue menu, row 2
    {con_encode("        選択してください。\n"), 27, 26},  // continue menu, row 3
    {con_encode("\n\n\n"), 3, 0},  // cycle separator
    {con_encode("\n     電源電圧は      %.2fＶ \n"), 30, 24},  // supply voltage
    {con_encode("\n     コレクタ電圧は  %.2fＶ \n"), 30, 24},  // collector voltage
    {con_encode("\n     ベース抵抗は    %.2fKΩ \n"), 31, 25},  // base resistor
    {con_encode("\n     コレクタ抵抗は  %.2fKΩ \n"), 31, 25},  // collector resistor
    {con_encode("\n     電流増幅率は    %.2f \n"), 28, 22},  // current gain
    {con_encode("\n     ﾍﾞｰｽ･ｴﾐｯﾀ電圧は %.2fＶ \n"), 30, 24},  // base-emitter voltage
    {con_encode("     コレクタ電流は  %.2fｍＡ　\n"), 32, 27},  // collector current
    {con_encode("     ベース電流は　  %.2fμＡ　\n"), 32, 27},  // base current
};

std::size_t conversion_bytes(const con_text &t) { return t.conv == CONV_FIXED2 ? 4 : 0; }

TEST(Texts, ShiftJisBytesAndColumns)
{
    for (const tcase &t : texts) {
        std::string b = bytes_of(t.encoded.form[CS_SJIS]);
        EXPECT_EQ(b.size() + conversion_bytes(t.encoded), t.bytes) << bytes_of(t.encoded.form[CS_UTF8]);
        EXPECT_EQ(sjis_columns(b), t.columns) << bytes_of(t.encoded.form[CS_UTF8]);
    }
}

// On a terminal that draws the Greek letters one column wide.
TEST(Texts, Utf8KeepsTheColumns)
{
    for (const tcase &t : texts) {
        std::string u = bytes_of(t.encoded.form[CS_UTF8]);
        bool bad = false;
        EXPECT_EQ(utf8_columns(u, ambiguous::narrow, &bad), t.columns) << u;
        EXPECT_FALSE(bad) << u;
    }
}

std::string hex(const std::string &b)
{
    std::string h;
    char buf[4];
    for (unsigned char c : b) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        h += buf;
    }
    return h.substr(0, h.size() - 1);
}

// The characters that are easily confused, in their exact bytes.
TEST(Texts, ExactShiftJisBytes)
{
    constexpr struct {
        con_text text;
        const char *want;
    } pins[] = {
        {con_encode("ＶＲｈ"), "82 75 82 71 82 88"},
        {con_encode("(KΩ)？"), "28 4B 83 B6 29 81 48"},
        {con_encode("（）。"), "81 69 81 6A 81 42"},
        {con_encode("　　 電源電圧"), "81 40 81 40 20 93 64 8C B9 93 64 88 B3"},
        {con_encode("ﾍﾞｰｽ･ｴﾐｯﾀ"), "CD DE B0 BD A5 B4 D0 AF C0"},
        {con_encode("ｍＡ　μＡ"), "82 8D 82 60 81 40 83 CA 82 60"},
        {con_encode("ベース"), "83 78 81 5B 83 58"},
    };
    for (const auto &p : pins)
        EXPECT_EQ(hex(bytes_of(p.text.form[CS_SJIS])), p.want) << p.want;
}

// Where each form leaves the conversion's room and where its Greek letters
// end: UTF-8 after the blank that follows each one.
TEST(Texts, ConversionAndGreekLettersInEachForm)
{
    constexpr con_text t = con_encode("(KΩ)？ %.2fμＡ");
    const con_form &u = t.form[CS_UTF8], &j = t.form[CS_SJIS];
    EXPECT_EQ(t.conv, CONV_FIXED2);
    EXPECT_EQ(bytes_of(u), "(KΩ )？ μ Ａ");
    EXPECT_EQ(std::string(u.bytes, u.at), "(KΩ )？ ");
    EXPECT_EQ(std::string(j.bytes, j.at), "\x28\x4B\x83\xB6\x29\x81\x48\x20");
    ASSERT_EQ(t.greeks, 2);
    EXPECT_EQ(std::string(u.bytes, u.greek[0]), "(KΩ ");
    EXPECT_EQ(std::string(u.bytes, u.greek[1]), "(KΩ )？ μ ");
    EXPECT_EQ(j.greek[0], 4);
    EXPECT_EQ(j.greek[1], 10);

    constexpr con_text c = con_encode("%c");
    EXPECT_EQ(c.conv, CONV_CHAR);
    EXPECT_EQ(c.form[CS_SJIS].len, 0);
    constexpr con_text plain = con_encode("\n\n\n");
    EXPECT_EQ(plain.conv, CONV_NONE);
    EXPECT_EQ(plain.form[CS_UTF8].at, 3);
}

TEST(Texts, ShiftJisLocaleNames)
{
    const struct {
        const char *name;
        bool sjis;
    } names[] = {
        {"SHIFT_JIS", true}, {"Shift-JIS", true}, {"SJIS", true},      {"sjis", true},
        {"CP932", true},     {"WINDOWS-31J", true}, {"SHIFT_JISX0213", true}, {"MS_KANJI", true},
        {"UTF-8", false},    {"EUC-JP", false},   {"ANSI_X3.4-1968", false}, {"", false},
    };
    for (const auto &n : names)
        EXPECT_EQ(is_sjis_name(n.name), n.sjis) << n.name;
}

// What con_printf writes is the form of the charset chosen, and a change of
// charset takes effect at the next text.
TEST(Texts, WrittenInTheChosenCharset)
{
    std::string out;
    con_set_sink(&out);
    constexpr con_text t = con_encode("     ベース抵抗  (KΩ)？ ");
    for (charset cs : {CS_SJIS, CS_UTF8, CS_SJIS}) {
        con_set_charset(cs);
        out.clear();
        con_printf("     ベース抵抗  (KΩ)？ ");
        con_printf("     ベース抵抗  (KΩ)？ ");
        EXPECT_EQ(out, bytes_of(t.form[cs]) + bytes_of(t.form[cs])) << (cs == CS_SJIS ? "Shift_JIS" : "UTF-8");
    }
    con_set_sink(nullptr);
}

}  // namespace
