// The console texts: their Shift_JIS bytes and the columns they take, in
// Shift_JIS and, with the blanks added for narrow letters, in UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "columns.h"
#include "text.h"

namespace {

struct tcase {
    const char *text;
    std::size_t bytes;    // Shift_JIS, "%.2f" included
    std::size_t columns;  // on the console, the number of a result line excluded
};

// Every text that the calculator writes.
const tcase texts[] = {
    {"                ******   Velmorandiskarthen   *****\n\n", 53, 51},  // banner
    {"     ＶCC = 電源電圧        ", 28, 28},  // legend row 1, left
    {"ＶC  = コレクタ電圧\n", 20, 19},  // legend row 1, right
    {"     ＲB  = ベース抵抗      ", 28, 28},  // legend row 2, left
    {"ＲC  = コレクタ抵抗\n", 20, 19},  // legend row 2, right
    {"     ｈFE = 電流増幅率      ", 28, 28},  // legend row 3, left
    {"ＶBE = ﾍﾞｰｽ･ｴﾐｯﾀ電圧\n", 21, 20},  // legend row 3, right
    {"\n     知りたい項目以外の入力をしてください。", 44, 43},  // instruction, first part
    {"（知りたい項目は999を入力）\n\n", 29, 27},  // instruction, second part
    {"　　 電源電圧      (V)？ ", 25, 25},  // Vcc prompt
    {"     コレクタ電圧  (V)？ ", 25, 25},  // Vc prompt
    {"     ベース抵抗  (KΩ)？ ", 25, 25},  // Rb prompt
    {"     コレクタ抵抗(KΩ)？ ", 25, 25},  // Rc prompt
    {"     電流増幅率       ？ ", 25, 25},  // Hfe prompt
    {"     ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？ ", 25, 25},  // Vbe prompt
    {"      入力値が不適です。\n", 25, 24},  // invalid-input message
    {"\n\n        継続-----1\n", 21, 18},  // continue menu, row 1
    {"        終了---999\n", 19, 18},  // continue menu, row 2
    {"        選択してください。\n", 27, 26},  // continue menu, row 3
    {"\n\n\n", 3, 0},  // cycle separator
    {"\n     電源電圧は      %.2fＶ \n", 30, 24},  // supply voltage
    {"\n     コレクタ電圧は  %.2fＶ \n", 30, 24},  // collector voltage
    {"\n     ベース抵抗は    %.2fKΩ \n", 31, 25},  // base resistor
    {"\n     コレクタ抵抗は  %.2fKΩ \n", 31, 25},  // collector resistor
    {"\n     電流増幅率は    %.2f \n", 28, 22},  // current gain
    {"\n     ﾍﾞｰｽ･ｴﾐｯﾀ電圧は %.2fＶ \n", 30, 24},  // base-emitter voltage
    {"     コレクタ電流は  %.2fｍＡ　\n", 32, 27},  // collector current
    {"     ベース電流は　  %.2fμＡ　\n", 32, 27},  // base current
};

std::size_t number_columns(const char *text) { return std::strstr(text, "%.2f") ? 4 : 0; }

TEST(Texts, ShiftJisBytesAndColumns)
{
    for (const tcase &t : texts) {
        std::string b;
        EXPECT_TRUE(encode(t.text, std::strlen(t.text), CS_SJIS, b)) << t.text;
        EXPECT_EQ(b.size(), t.bytes) << t.text;
        EXPECT_EQ(sjis_columns(b) - number_columns(t.text), t.columns) << t.text;
    }
}

// On a terminal that draws the Greek letters one column wide.
TEST(Texts, Utf8KeepsTheColumns)
{
    for (const tcase &t : texts) {
        std::string u;
        encode(t.text, std::strlen(t.text), CS_UTF8, u);
        bool bad = false;
        EXPECT_EQ(utf8_columns(u, ambiguous::narrow, &bad) - number_columns(t.text), t.columns) << u;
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
    const struct {
        const char *text;
        const char *want;
    } pins[] = {
        {"ＶＲｈ", "82 75 82 71 82 88"},
        {"(KΩ)？", "28 4B 83 B6 29 81 48"},
        {"（）。", "81 69 81 6A 81 42"},
        {"　　 電源電圧", "81 40 81 40 20 93 64 8C B9 93 64 88 B3"},
        {"ﾍﾞｰｽ･ｴﾐｯﾀ", "CD DE B0 BD A5 B4 D0 AF C0"},
        {"ｍＡ　μＡ", "82 8D 82 60 81 40 83 CA 82 60"},
        {"ベース", "83 78 81 5B 83 58"},
    };
    for (const auto &p : pins) {
        std::string b;
        encode(p.text, std::strlen(p.text), CS_SJIS, b);
        EXPECT_EQ(hex(b), p.want) << p.text;
    }
}

TEST(Texts, Utf8PutsABlankAfterEachGreekLetter)
{
    std::string u;
    encode("(KΩ)？ %.2fμＡ", std::strlen("(KΩ)？ %.2fμＡ"), CS_UTF8, u);
    EXPECT_EQ(u, "(KΩ )？ %.2fμ Ａ");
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

}  // namespace

#include "console.h"

namespace {

// A text is encoded at its first write and then copied: the copies are the
// same bytes, and a change of charset encodes it afresh.
TEST(Texts, EncodedOnceAndAgainForAnotherCharset)
{
    std::string out;
    con_set_sink(&out);
    const char *text = "     ベース抵抗  (KΩ)？ ";
    for (charset cs : {CS_SJIS, CS_UTF8, CS_SJIS}) {
        con_set_charset(cs);
        out.clear();
        con_printf(text);
        con_printf(text);
        std::string once;
        encode(text, std::strlen(text), cs, once);
        EXPECT_EQ(out, once + once) << (cs == CS_SJIS ? "Shift_JIS" : "UTF-8");
    }
    con_set_sink(nullptr);
}

}  // namespace
