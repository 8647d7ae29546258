// The calculator's texts as it really writes them: the dialogue run on a
// batch that shows every text, its output kept in a string, against each
// text's Shift_JIS bytes written out here, with the bytes and columns each
// takes; in UTF-8 every row keeps its columns.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bias.h"
#include "columns.h"
#include "console.h"
#include "feed.h"
#include "text.h"

namespace {

// The counts are written by hand beside the hex, so a slip in either shows up as a mismatch
// between the two.
struct text {
    const char *name;
    const char *hex;      // the Shift_JIS bytes; a result line's format with its "%.2f"
    std::size_t bytes;    // of the hex, "%.2f" included
    std::size_t columns;  // on the console, a result line's number excluded
};

// Indexes into texts[], so the order here must follow the rows of that table exactly; a row added
// to one needs its name at the same place in the other, or the transcript compares against the
// wrong text.
enum {
    BANNER, LEGEND_1L, LEGEND_1R, LEGEND_2L, LEGEND_2R, LEGEND_3L, LEGEND_3R, INSTRUCTION_1, INSTRUCTION_2,
    VCC_PROMPT, VC_PROMPT, RB_PROMPT, RC_PROMPT, HFE_PROMPT, VBE_PROMPT, REFUSED,
    MENU_1, MENU_2, MENU_3, SEPARATOR,
    VCC_LINE, VC_LINE, RB_LINE, RC_LINE, HFE_LINE, VBE_LINE, IC_LINE, IB_LINE,
};

// Bytes and columns differ because a line feed takes a byte but no column, while a double-byte
// character takes two of each and a half-width katakana one of each. The Vbe prompt, with nine
// such katakana, is therefore 25 of both; the separator is 3 bytes and 0 columns.
const text texts[] = {
    {"banner", "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 2A 2A 2A 2A 2A 2A 20 20 20 56 65 6C 6D 6F 72 61 6E "
               "64 69 73 6B 61 72 74 68 65 6E 20 20 20 2A 2A 2A 2A 2A 0A 0A", 53, 51},
    {"legend row 1, left", "20 20 20 20 20 82 75 43 43 20 3D 20 93 64 8C B9 93 64 88 B3 20 20 20 20 20 20 20 20", 28, 28},
    {"legend row 1, right", "82 75 43 20 20 3D 20 83 52 83 8C 83 4E 83 5E 93 64 88 B3 0A", 20, 19},
    {"legend row 2, left", "20 20 20 20 20 82 71 42 20 20 3D 20 83 78 81 5B 83 58 92 EF 8D 52 20 20 20 20 20 20", 28, 28},
    {"legend row 2, right", "82 71 43 20 20 3D 20 83 52 83 8C 83 4E 83 5E 92 EF 8D 52 0A", 20, 19},
    {"legend row 3, left", "20 20 20 20 20 82 88 46 45 20 3D 20 93 64 97 AC 91 9D 95 9D 97 A6 20 20 20 20 20 20", 28, 28},
    {"legend row 3, right", "82 75 42 45 20 3D 20 CD DE B0 BD A5 B4 D0 AF C0 93 64 88 B3 0A", 21, 20},
    {"instruction, first part", "0A 20 20 20 20 20 92 6D 82 E8 82 BD 82 A2 8D 80 96 DA 88 C8 8A 4F 82 CC 93 FC 97 CD "
                                "82 F0 82 B5 82 C4 82 AD 82 BE 82 B3 82 A2 81 42", 44, 43},
    {"instruction, second part", "81 69 92 6D 82 E8 82 BD 82 A2 8D 80 96 DA 82 CD 39 39 39 82 F0 93 FC 97 CD 81 6A 0A 0A",
     29, 27},
    {"Vcc prompt", "81 40 81 40 20 93 64 8C B9 93 64 88 B3 20 20 20 20 20 20 28 56 29 81 48 20", 25, 25},
    {"Vc prompt", "20 20 20 20 20 83 52 83 8C 83 4E 83 5E 93 64 88 B3 20 20 28 56 29 81 48 20", 25, 25},
    {"Rb prompt", "20 20 20 20 20 83 78 81 5B 83 58 92 EF 8D 52 20 20 28 4B 83 B6 29 81 48 20", 25, 25},
    {"Rc prompt", "20 20 20 20 20 83 52 83 8C 83 4E 83 5E 92 EF 8D 52 28 4B 83 B6 29 81 48 20", 25, 25},
    {"Hfe prompt", "20 20 20 20 20 93 64 97 AC 91 9D 95 9D 97 A6 20 20 20 20 20 20 20 81 48 20", 25, 25},
    {"Vbe prompt", "20 20 20 20 20 CD DE B0 BD A5 B4 D0 AF C0 93 64 88 B3 20 28 56 29 81 48 20", 25, 25},
    {"invalid-input message", "20 20 20 20 20 20 93 FC 97 CD 92 6C 82 AA 95 73 93 4B 82 C5 82 B7 81 42 0A", 25, 24},
    {"continue menu, row 1", "0A 0A 20 20 20 20 20 20 20 20 8C 70 91 B1 2D 2D 2D 2D 2D 31 0A", 21, 18},
    {"continue menu, row 2", "20 20 20 20 20 20 20 20 8F 49 97 B9 2D 2D 2D 39 39 39 0A", 19, 18},
    {"continue menu, row 3", "20 20 20 20 20 20 20 20 91 49 91 F0 82 B5 82 C4 82 AD 82 BE 82 B3 82 A2 81 42 0A", 27, 26},
    {"cycle separator", "0A 0A 0A", 3, 0},
    {"supply voltage", "0A 20 20 20 20 20 93 64 8C B9 93 64 88 B3 82 CD 20 20 20 20 20 20 25 2E 32 66 82 75 20 0A", 30, 24},
    {"collector voltage", "0A 20 20 20 20 20 83 52 83 8C 83 4E 83 5E 93 64 88 B3 82 CD 20 20 25 2E 32 66 82 75 20 0A",
     30, 24},
    {"base resistor", "0A 20 20 20 20 20 83 78 81 5B 83 58 92 EF 8D 52 82 CD 20 20 20 20 25 2E 32 66 4B 83 B6 20 0A",
     31, 25},
    {"collector resistor", "0A 20 20 20 20 20 83 52 83 8C 83 4E 83 5E 92 EF 8D 52 82 CD 20 20 25 2E 32 66 4B 83 B6 20 0A",
     31, 25},
    {"current gain", "0A 20 20 20 20 20 93 64 97 AC 91 9D 95 9D 97 A6 82 CD 20 20 20 20 25 2E 32 66 20 0A", 28, 22},
    {"base-emitter voltage", "0A 20 20 20 20 20 CD DE B0 BD A5 B4 D0 AF C0 93 64 88 B3 82 CD 20 25 2E 32 66 82 75 20 0A",
     30, 24},
    {"collector current", "20 20 20 20 20 83 52 83 8C 83 4E 83 5E 93 64 97 AC 82 CD 20 20 25 2E 32 66 82 8D 82 60 81 40 0A",
     32, 27},
    {"base current", "20 20 20 20 20 83 78 81 5B 83 58 93 64 97 AC 82 CD 81 40 20 20 25 2E 32 66 83 CA 82 60 81 40 0A",
     32, 27},
};

// In the table's hex this is 25 2E 32 66; finding it in the decoded bytes is what marks a text as
// a result line.
const std::string fixed2 = "%.2f";

std::string bytes_of(const char *hex)
{
    std::string b;
    // A pair followed by a space advances by three; the last pair is followed by the terminator,
    // so it advances by two and stops exactly on it.
    for (const char *p = hex; *p != '\0'; p += p[2] == ' ' ? 3 : 2) {
        unsigned v = 0;
        if (std::sscanf(p, "%2x", &v) != 1)
            ADD_FAILURE() << "not hex: " << p;
        b += static_cast<char>(v);
    }
    return b;
}

std::string hex_of(const std::string &b)
{
    std::string h;
    char buf[4];
    // Taken as unsigned char, since a negative char would widen to something like FFFFFF82 and no
    // longer fit two digits.
    for (unsigned char c : b) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        h += buf;
    }
    // Drops the space after the last pair; an empty string gives an empty string, which the
    // end-of-output check relies on.
    return h.substr(0, h.size() == 0 ? 0 : h.size() - 1);
}

TEST(Texts, BytesAndColumns)
{
    for (const text &t : texts) {
        std::string b = bytes_of(t.hex);
        EXPECT_EQ(b.size(), t.bytes) << t.name;
        bool conv = b.find(fixed2) != std::string::npos;
        // The four columns of the conversion itself are taken off, since a number's width varies.
        // The supply voltage line measures 28 with it and 24 without.
        EXPECT_EQ(sjis_columns(b) - (conv ? fixed2.size() : 0), t.columns) << t.name;
    }
}

// The batch: a refused entry, every quantity solved in one cycle or another,
// the selection 1 twice, then 999.
const char *const batch = "-1\n999 999 470 4.7 100 0.6\n1\n10 5 200 1 999 999\n1\n12 6 999 999 0 100 0.6\n999\n";

// What it writes: texts in order, a result line's number after it.
struct piece {
    int text;
    // As printed with two decimals; nullptr for a text that has no conversion.
    const char *number;
};
const std::vector<piece> header = {{BANNER, nullptr},        {LEGEND_1L, nullptr}, {LEGEND_1R, nullptr},
                                   {LEGEND_2L, nullptr},     {LEGEND_2R, nullptr}, {LEGEND_3L, nullptr},
                                   {LEGEND_3R, nullptr},     {INSTRUCTION_1, nullptr}, {INSTRUCTION_2, nullptr}};

std::vector<piece> transcript()
{
    std::vector<piece> v;
    auto add = [&v](std::vector<piece> p) { v.insert(v.end(), p.begin(), p.end()); };
    const std::vector<piece> menu = {{MENU_1, nullptr}, {MENU_2, nullptr}, {MENU_3, nullptr}};
    add(header);
    // The -1 is refused, so Vcc is asked for again. With both voltages marked, Vcc is solved first
    // while Vc still holds 999: (940000 * 999 - 282000) / 470000 = 1997.40. Solving Vc from that
    // gives back 999.00.
    add({{VCC_PROMPT, nullptr}, {REFUSED, nullptr}, {VCC_PROMPT, nullptr}, {VC_PROMPT, nullptr},
         {RB_PROMPT, nullptr}, {RC_PROMPT, nullptr}, {HFE_PROMPT, nullptr}, {VBE_PROMPT, nullptr},
         {VCC_LINE, "1997.40"}, {VC_LINE, "999.00"}, {IC_LINE, "212.43"}, {IB_LINE, "2124.26"}});
    add(menu);
    add({{SEPARATOR, nullptr}});
    add(header);
    // Hfe is solved with Vbe still 999: (5 - 10) * 200000 / (1000 * 999 - 5 * 1000) = -1.01, and
    // Vbe then comes back as 999.00. The negative results are expected here.
    add({{VCC_PROMPT, nullptr}, {VC_PROMPT, nullptr}, {RB_PROMPT, nullptr}, {RC_PROMPT, nullptr},
         {HFE_PROMPT, nullptr}, {VBE_PROMPT, nullptr},
         {HFE_LINE, "-1.01"}, {VBE_LINE, "999.00"}, {IC_LINE, "5.00"}, {IB_LINE, "-4970.00"}});
    add(menu);
    add({{SEPARATOR, nullptr}});
    add(header);
    // The 0 typed for Hfe is refused and only that prompt repeats. Rb is solved with Rc at 999
    // kilo-ohms: 99900000 * 5.4 / 6 ohms, printed as 89910.00.
    add({{VCC_PROMPT, nullptr}, {VC_PROMPT, nullptr}, {RB_PROMPT, nullptr}, {RC_PROMPT, nullptr},
         {HFE_PROMPT, nullptr}, {REFUSED, nullptr}, {HFE_PROMPT, nullptr}, {VBE_PROMPT, nullptr},
         {RB_LINE, "89910.00"}, {RC_LINE, "999.00"}, {IC_LINE, "0.01"}, {IB_LINE, "0.06"}});
    // No separator follows, because the selection 999 ends the dialogue instead of starting
    // another cycle.
    add(menu);
    return v;
}

std::string run(charset cs)
{
    std::string out;
    feed(batch);
    con_set_charset(cs);
    con_set_sink(&out);
    EXPECT_EQ(dialogue(), 0);
    // Flushed while the sink is still set, so that the string is complete; the sink is then
    // removed because the string passes out of this function's hands.
    con_flush();
    con_set_sink(nullptr);
    return out;
}

TEST(Texts, WrittenAsTheirBytes)
{
    const std::string out = run(CS_SJIS);
    std::size_t at = 0;
    for (const piece &p : transcript()) {
        std::string want = bytes_of(texts[p.text].hex);
        std::size_t conv = want.find(fixed2);
        // Only result lines are altered. A number given for a text without a conversion would make
        // replace throw, as conv would be npos.
        if (p.number != nullptr)
            want.replace(conv, fixed2.size(), p.number);
        // The offset never passes the end of out, because it advances only after a full match;
        // output that stops early gives a short string and a mismatch, not an exception.
        std::string got = out.substr(at, want.size());
        // Fatal, since after one mismatch every later offset would be meaningless. Compared as hex
        // so that a failure is readable on any terminal.
        ASSERT_EQ(hex_of(got), hex_of(want)) << texts[p.text].name << " at byte " << at;
        // Counts the substituted length: with 1997.40 in place of the conversion, the 30-byte
        // supply voltage line takes 33.
        at += want.size();
    }
    EXPECT_EQ(hex_of(out.substr(at)), "") << "written after the last menu";
}

// On a terminal that draws the Greek letters one column wide, each row of
// the UTF-8 output takes the columns that it takes in Shift_JIS.
TEST(Texts, Utf8KeepsTheColumns)
{
    const std::string sjis = run(CS_SJIS), utf8 = run(CS_UTF8);
    std::size_t s = 0, u = 0;
    // A row is what lies between line feeds, not one text: the prompts have none, so several share
    // a row.
    for (int row = 1; s < sjis.size() || u < utf8.size(); row++) {
        std::size_t se = sjis.find('\n', s), ue = utf8.find('\n', u);
        // Both outputs must run out of line feeds at the same row, or the rows compared after it
        // would not correspond.
        ASSERT_EQ(se == std::string::npos, ue == std::string::npos) << "row " << row;
        std::string srow = sjis.substr(s, se - s), urow = utf8.substr(u, ue - u);
        bool bad = false;
        EXPECT_EQ(utf8_columns(urow, ambiguous::narrow, &bad), sjis_columns(srow)) << "row " << row << ": " << urow;
        EXPECT_FALSE(bad) << urow;
        // Without this, npos + 1 would wrap to 0 and the comparison would start again from the
        // first row.
        if (se == std::string::npos)
            break;
        s = se + 1;
        u = ue + 1;
    }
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

// A change of charset takes effect at the next text.
TEST(Texts, WrittenInTheChosenCharset)
{
    std::string out;
    con_set_sink(&out);
    // The UTF-8 form has a space after the Greek letter that the call below does not contain: it
    // makes up the second column which the letter takes in Shift_JIS.
    const std::string sjis = bytes_of(texts[RB_PROMPT].hex), utf8 = "     ベース抵抗  (KΩ )？ ";
    // Returns to Shift_JIS at the end, so that a switch is tested in both directions.
    for (charset cs : {CS_SJIS, CS_UTF8, CS_SJIS}) {
        con_set_charset(cs);
        out.clear();
        // Written twice, so that a repeat under the same charset must give the same bytes as the
        // first writing after the switch.
        con_printf("     ベース抵抗  (KΩ)？ ");
        con_printf("     ベース抵抗  (KΩ)？ ");
        con_flush();
        const std::string &one = cs == CS_SJIS ? sjis : utf8;
        EXPECT_EQ(out, one + one) << (cs == CS_SJIS ? "Shift_JIS" : "UTF-8");
    }
    // The string is local to this test, so the console must let go of it before it is destroyed.
    con_set_sink(nullptr);
}

}  // namespace
