// Screen columns, counted the way a console or terminal counts them: the old
// Shift_JIS console by its bytes, a UTF-8 terminal by the East Asian width
// of each character.  Terminals differ only in the ambiguous characters
// (Greek, Cyrillic and the like): one column on most, two where they are
// set up for Japanese (xterm -cjk_width, mlterm in a ja_JP locale).
// Line ends and other control characters take no column.
#ifndef BIASCALC_TESTS_COLUMNS_H
#define BIASCALC_TESTS_COLUMNS_H

#include <cstddef>
#include <string>
#include <vector>

enum class ambiguous { narrow, wide };

namespace columns_detail {

struct range {
    char32_t lo, hi;
};

inline bool in(char32_t cp, const range *r, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++)
        if (cp >= r[i].lo && cp <= r[i].hi)
            return true;
    return false;
}

// East Asian Wide and Fullwidth.
const range wide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
};

// East Asian Ambiguous: those that JIS X 0208 holds.
const range ambiguous_set[] = {
    {0x00A7, 0x00A8}, {0x00B0, 0x00B1}, {0x00B4, 0x00B4}, {0x00B6, 0x00B6},
    {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x0391, 0x03A9}, {0x03B1, 0x03C9},
    {0x0401, 0x0401}, {0x0410, 0x044F}, {0x0451, 0x0451}, {0x2010, 0x2010},
    {0x2015, 0x2016}, {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2020, 0x2021},
    {0x2025, 0x2026}, {0x2030, 0x2030}, {0x2032, 0x2033}, {0x203B, 0x203B},
    {0x2103, 0x2103}, {0x212B, 0x212B}, {0x2190, 0x2193}, {0x21D2, 0x21D4},
    {0x2200, 0x22FF}, {0x2312, 0x2312}, {0x2500, 0x254B}, {0x25A0, 0x25EF},
    {0x2605, 0x2606}, {0x2640, 0x2642}, {0x266A, 0x266F},
};

}  // namespace columns_detail

// The columns one character takes.
inline int columns_of(char32_t cp, ambiguous amb)
{
    using namespace columns_detail;
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return 0;
    if (in(cp, wide, sizeof wide / sizeof wide[0]))
        return 2;
    if (amb == ambiguous::wide && in(cp, ambiguous_set, sizeof ambiguous_set / sizeof ambiguous_set[0]))
        return 2;
    return 1;
}

// Columns on the old Shift_JIS console: one per one-byte character, two per
// lead and trail byte pair.
inline std::size_t sjis_columns(const std::string &b)
{
    std::size_t cols = 0;
    for (std::size_t i = 0; i < b.size(); i++) {
        unsigned char c = static_cast<unsigned char>(b[i]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            i++;
            cols += 2;
        } else if (c >= 0x20 && c != 0x7F) {
            cols += 1;
        }
    }
    return cols;
}

// One character of a UTF-8 row and the column it starts in (from 1).
struct cell {
    std::string ch;
    std::size_t at;  // its first byte in the row
    int col, width;
};

// Cuts a UTF-8 row into its characters.  A byte that starts no well-formed
// character stands for itself, one column wide, and sets *bad.
inline std::vector<cell> cells(const std::string &row, ambiguous amb, bool *bad = nullptr)
{
    std::vector<cell> v;
    int col = 1;
    for (std::size_t i = 0; i < row.size();) {
        unsigned char c = static_cast<unsigned char>(row[i]);
        std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
        char32_t cp = n == 1 ? c : c & (0x7Fu >> n);
        for (std::size_t k = 1; k < n; k++) {
            unsigned char t = i + k < row.size() ? static_cast<unsigned char>(row[i + k]) : 0;
            if ((t & 0xC0) != 0x80) {
                n = 0;
                break;
            }
            cp = cp << 6 | (t & 0x3Fu);
        }
        int width = n == 0 ? 1 : columns_of(cp, amb);
        if (n == 0) {
            n = 1;
            if (bad != nullptr)
                *bad = true;
        }
        v.push_back({row.substr(i, n), i, col, width});
        col += width;
        i += n;
    }
    return v;
}

// Columns on a UTF-8 terminal.
inline std::size_t utf8_columns(const std::string &u, ambiguous amb, bool *bad = nullptr)
{
    std::size_t cols = 0;
    for (const cell &c : cells(u, amb, bad))
        cols += static_cast<std::size_t>(c.width);
    return cols;
}

#endif
