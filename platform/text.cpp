#include "text.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace {

// The characters of the texts that lie outside the regular blocks below:
// punctuation of JIS X 0208 row 1 and the kanji.  Sorted by code point.
const struct {
    std::uint32_t cp;
    std::uint16_t sjis;
} irregular[] = {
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
std::uint16_t kuten(int r, int c)
{
    int lead = (r - 1) / 2 + (r <= 62 ? 0x81 : 0xC1);
    int trail = r % 2 != 0 ? c + 0x3F + (c >= 64 ? 1 : 0) : c + 0x9E;
    return static_cast<std::uint16_t>(lead << 8 | trail);
}

// The Shift_JIS code of cp (one byte below 0x100), or -1.
int sjis_of(std::uint32_t cp)
{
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
    for (const auto &e : irregular)
        if (e.cp == cp)
            return e.sjis;
    return -1;
}

}  // namespace

std::uint32_t next_char(const char *&s, const char *end)
{
    std::uint32_t c = static_cast<unsigned char>(*s++);
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more != 0)
        c &= 0x3Fu >> more;
    for (; more > 0 && s < end; more--)
        c = c << 6 | (static_cast<unsigned char>(*s++) & 0x3Fu);
    return c;
}

int old_columns(std::uint32_t cp) { return cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F) ? 1 : 2; }

bool is_greek(std::uint32_t cp) { return cp >= 0x0391 && cp <= 0x03C9; }

bool is_sjis_name(const char *codeset)
{
    char n[32];
    std::size_t len = 0;
    for (const char *p = codeset; *p != '\0' && len < sizeof n - 1; p++) {
        char ch = *p;
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
            n[len++] = ch;
    }
    n[len] = '\0';
    static const char *const names[] = {"CP932", "MS932", "WINDOWS31J", "MSKANJI", "IBM943",
                                        "IBM932", "CSSHIFTJIS", "CSWINDOWS31J"};
    if (std::strncmp(n, "SHIFTJIS", 8) == 0 || std::strncmp(n, "SJIS", 4) == 0)
        return true;
    for (const char *name : names)
        if (std::strcmp(n, name) == 0)
            return true;
    return false;
}

#ifdef _WIN32
namespace {
UINT console_cp = 0;
void restore_cp() { SetConsoleOutputCP(console_cp); }
}  // namespace

// The console's output code page stands for the locale: 932 is Shift_JIS.
// A console on any other code page is switched to UTF-8 while the program
// runs; redirected output follows the code page without switching it.
// Without any console (every standard handle redirected) the ANSI code page
// decides, so that files come out in the encoding of the system's other
// tools.
charset locale_charset()
{
    console_cp = GetConsoleOutputCP();
    if (console_cp == 0)
        return GetACP() == 932 ? CS_SJIS : CS_UTF8;
    if (console_cp == 932)
        return CS_SJIS;
    DWORD mode;
    if (console_cp != CP_UTF8 && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
        SetConsoleOutputCP(CP_UTF8);
        std::atexit(restore_cp);
    }
    return CS_UTF8;
}
#else
charset locale_charset()
{
    std::setlocale(LC_CTYPE, "");
    return is_sjis_name(nl_langinfo(CODESET)) ? CS_SJIS : CS_UTF8;
}
#endif

bool encode(const char *text, std::size_t len, charset cs, std::string &out)
{
    const char *s = text;
    const char *end = s + len;
    bool ok = true;
    while (s < end) {
        const char *start = s;
        std::uint32_t cp = next_char(s, end);
        if (cs == CS_UTF8) {
            out.append(start, static_cast<std::size_t>(s - start));
            if (is_greek(cp))
                out += ' ';
            continue;
        }
        int code = sjis_of(cp);
        if (code < 0) {
            ok = false;
            code = '?';
        }
        if (code > 0xFF)
            out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
    }
    return ok;
}
