// The charsets of the console texts.  The texts are written in the source as
// UTF-8; the console takes them as Shift_JIS (code page 932) or as UTF-8.
//
// Promises:
//  - locale_charset() sets LC_CTYPE from the environment (LC_ALL, LC_CTYPE,
//    LANG) and answers CS_SJIS when its character set is a Shift_JIS one,
//    else CS_UTF8.  Not on Windows, where the console's code page decides
//    (conio.cpp).  is_sjis_name() tells the names of Shift_JIS charsets.
//  - next_char() decodes the UTF-8 character at s and moves s past it;
//    with ok it also tells whether that character was well formed.
//  - sjis_of() is the Shift_JIS code of a character of the calculator's
//    texts (one byte below 0x100), or -1 where it has none here: ASCII, the
//    half-width katakana, hiragana, katakana, the full-width digits and
//    letters, the Greek letters, and the punctuation and kanji that the
//    texts use.
//  - old_columns() is the columns that the old console gives a printable
//    character: one for ASCII and the half-width katakana, two for the rest;
//    is_greek() tells the Greek letters, which take two columns there but
//    one on many terminals.
// All but locale_charset and is_sjis_name are constexpr: the console's
// texts are encoded with them when the program is compiled (format.h).
#ifndef BIASCALC_TEXT_H
#define BIASCALC_TEXT_H

#include <cstdint>

enum charset { CS_UTF8, CS_SJIS };

charset locale_charset();
bool is_sjis_name(const char *codeset);

constexpr std::uint32_t next_char(const char *&s, const char *end, bool *ok = nullptr)
{
    std::uint32_t c = static_cast<unsigned char>(*s++);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    bool good = c < 0x80 || (c >= 0xC2 && c <= 0xF4);
    if (more != 0)
        c &= 0x3Fu >> more;
    for (; more > 0; more--) {
        if (s == end || (static_cast<unsigned char>(*s) & 0xC0) != 0x80) {
            good = false;
            break;
        }
        c = c << 6 | (static_cast<unsigned char>(*s++) & 0x3Fu);
    }
    if (ok != nullptr)
        *ok = good && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    return c;
}

constexpr int old_columns(std::uint32_t cp) { return cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F) ? 1 : 2; }

constexpr bool is_greek(std::uint32_t cp) { return cp >= 0x0391 && cp <= 0x03C9; }

namespace sjis_detail {

// The characters of the texts that lie outside the regular blocks below:
// punctuation of JIS X 0208 row 1 and the kanji.
struct pair {
    std::uint32_t cp;
    std::uint16_t sjis;
};
constexpr pair irregular[] = {
    {0x3000, 0x8140},  // ideographic space
    {0x3001, 0x8141},  // 、
    {0x3002, 0x8142},  // 。
    {0x30FC, 0x815B},  // ー
    {0x4E0D, 0x9573},  // 不
    {0x4E86, 0x97B9},  // 了
    {0x4EE5, 0x88C8},  // 以
    {0x5024, 0x926C},  // 値
    {0x5165, 0x93FC},  // 入
    {0x529B, 0x97CD},  // 力
    {0x5727, 0x88B3},  // 圧
    {0x5897, 0x919D},  // 増
    {0x5916, 0x8A4F},  // 外
    {0x5E45, 0x959D},  // 幅
    {0x6297, 0x8D52},  // 抗
    {0x629E, 0x91F0},  // 択
    {0x62B5, 0x92EF},  // 抵
    {0x6D41, 0x97AC},  // 流
    {0x6E90, 0x8CB9},  // 源
    {0x7387, 0x97A6},  // 率
    {0x76EE, 0x96DA},  // 目
    {0x77E5, 0x926D},  // 知
    {0x7D42, 0x8F49},  // 終
    {0x7D99, 0x8C70},  // 継
    {0x7D9A, 0x91B1},  // 続
    {0x9069, 0x934B},  // 適
    {0x9078, 0x9149},  // 選
    {0x96FB, 0x9364},  // 電
    {0x9805, 0x8D80},  // 項
    {0xFF08, 0x8169},  // （
    {0xFF09, 0x816A},  // ）
    {0xFF1F, 0x8148},  // ？
};

// Shift_JIS bytes of JIS X 0208 row r, cell c (both from 1).
constexpr int kuten(int r, int c)
{
    int lead = (r - 1) / 2 + (r <= 62 ? 0x81 : 0xC1);
    int trail = r % 2 != 0 ? c + 0x3F + (c >= 64 ? 1 : 0) : c + 0x9E;
    return lead << 8 | trail;
}

}  // namespace sjis_detail

constexpr int sjis_of(std::uint32_t cp)
{
    using sjis_detail::kuten;
    if (cp < 0x80)
        return static_cast<int>(cp);
    if (cp >= 0xFF61 && cp <= 0xFF9F)  // half-width katakana
        return static_cast<int>(0xA1 + (cp - 0xFF61));
    if (cp >= 0x3041 && cp <= 0x3093)  // hiragana, row 4
        return kuten(4, static_cast<int>(cp - 0x3040));
    if (cp >= 0x30A1 && cp <= 0x30F6)  // katakana, row 5
        return kuten(5, static_cast<int>(cp - 0x30A0));
    if ((cp >= 0xFF10 && cp <= 0xFF19) || (cp >= 0xFF21 && cp <= 0xFF3A) ||
        (cp >= 0xFF41 && cp <= 0xFF5A))  // full-width digits and letters, row 3
        return kuten(3, static_cast<int>(cp - 0xFF00));
    if (cp >= 0x0391 && cp <= 0x03A9 && cp != 0x03A2)  // Greek capitals, row 6
        return kuten(6, static_cast<int>(cp - 0x0390 - (cp > 0x03A2 ? 1 : 0)));
    if (cp >= 0x03B1 && cp <= 0x03C9 && cp != 0x03C2)  // Greek small letters
        return kuten(6, static_cast<int>(32 + cp - 0x03B0 - (cp > 0x03C2 ? 1 : 0)));
    for (const auto &e : sjis_detail::irregular)
        if (e.cp == cp)
            return e.sjis;
    return -1;
}

#endif
