// A console text, checked and encoded when the program is compiled.
//
// A text is a UTF-8 literal at the call that writes it, and is its own
// format: con_printf("…"), con_printf("…%.2f…", v), con_printf("%c", 27)
// (console.h).  From the literal the compiler makes a con_text: the text's
// bytes in each charset, Shift_JIS (the old console's exact bytes) and UTF-8
// (with a blank after each Greek letter, which takes two columns in
// Shift_JIS but one on most UTF-8 terminals); its conversion and where each
// form leaves room for the conversion's output; and where each form's Greek
// letters end, for the cursor moves on a terminal.
//
// Promises: a con_format<Args...> is made only from a constant text, when
// the program is compiled, and only if
//  - the text is well-formed UTF-8 and every character has a Shift_JIS form
//    (text.h);
//  - it holds at most one conversion, "%c" or "%.2f", and no other "%";
//  - Args is what that conversion takes: nothing without one, int for
//    "%c", double for "%.2f";
//  - each form fits CON_TEXT_MAX bytes, with at most CON_GREEK_MAX Greek
//    letters.
// Any other text does not compile, and the error names the fault (one of
// the functions of con_fault below).  con_encode makes the con_text of a
// literal without the argument's check, for the tests of the texts.
#ifndef BIASCALC_FORMAT_H
#define BIASCALC_FORMAT_H

#include <cstddef>

#include "text.h"

// The longest text of the calculator takes 63 bytes in UTF-8.  Each call
// builds its text (both forms) where the call is made, so a larger capacity
// costs every call; a longer text does not compile until it is raised.
enum { CON_TEXT_MAX = 64, CON_GREEK_MAX = 2 };

enum con_conv : unsigned char { CONV_NONE, CONV_CHAR, CONV_FIXED2 };

// A text in one charset.  Without a conversion, at is len.
struct con_form {
    char bytes[CON_TEXT_MAX] = {};
    unsigned char len = 0;
    unsigned char at = 0;                      // where the conversion's output goes
    unsigned char greek[CON_GREEK_MAX] = {};  // just past each Greek letter (and its blank)
};

struct con_text {
    con_form form[2];  // by charset: form[CS_UTF8], form[CS_SJIS]
    con_conv conv = CONV_NONE;
    unsigned char greeks = 0;
};

// Declared, never defined, and called only while a text is encoded when
// compiled: a call to one of them is the compiler's error, and its name
// says what is wrong with the text.
namespace con_fault {
void text_is_not_utf8();
void character_has_no_shift_jis_form();
void conversion_is_unknown();
void text_has_two_conversions();
void text_is_too_long();
void text_has_too_many_greek_letters();
void conversion_does_not_match_the_argument();
}  // namespace con_fault

namespace format_detail {

constexpr void append(con_form &f, const char *p, std::size_t n)
{
    if (f.len + n > CON_TEXT_MAX)
        con_fault::text_is_too_long();
    for (std::size_t i = 0; i < n; i++)
        f.bytes[f.len++] = p[i];
}

// The conversion at p ("%" first), and its length in the text.
constexpr con_conv conversion(const char *p, const char *end, std::size_t &n)
{
    if (end - p >= 2 && p[1] == 'c') {
        n = 2;
        return CONV_CHAR;
    }
    if (end - p >= 4 && p[1] == '.' && p[2] == '2' && p[3] == 'f') {
        n = 4;
        return CONV_FIXED2;
    }
    con_fault::conversion_is_unknown();
    return CONV_NONE;
}

// Clang 14 emits a constant whose arrays end in zeros as a type of its own,
// and then stores it as the struct without a cast: code that its own
// verifier (the browser build's link-time optimiser) rejects.  With no zero
// at the end of any array the constant is of the struct's own type.
constexpr void fill_unused(con_text &t)
{
    for (con_form &f : t.form) {
        for (std::size_t i = f.len; i < CON_TEXT_MAX; i++)
            f.bytes[i] = '\x7F';
        for (std::size_t i = t.greeks; i < CON_GREEK_MAX; i++)
            f.greek[i] = 0x7F;
    }
}

}  // namespace format_detail

// The text ends at its first NUL, as a C format does.
template <std::size_t N>
constexpr con_text con_encode(const char (&s)[N])
{
    using format_detail::append;
    con_text t;
    con_form &u = t.form[CS_UTF8], &j = t.form[CS_SJIS];
    const char *p = s, *end = s;
    while (end < s + N && *end != '\0')
        end++;
    while (p < end) {
        if (*p == '%') {
            if (t.conv != CONV_NONE)
                con_fault::text_has_two_conversions();
            std::size_t n = 0;
            t.conv = format_detail::conversion(p, end, n);
            u.at = u.len;
            j.at = j.len;
            p += n;
            continue;
        }
        const char *ch = p;
        bool ok = false;
        std::uint32_t cp = next_char(p, end, &ok);
        if (!ok)
            con_fault::text_is_not_utf8();
        int code = sjis_of(cp);
        if (code < 0) {
            con_fault::character_has_no_shift_jis_form();
            code = '?';
        }
        append(u, ch, static_cast<std::size_t>(p - ch));
        const char two[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        append(j, code > 0xFF ? two : two + 1, code > 0xFF ? 2 : 1);
        if (is_greek(cp)) {
            append(u, " ", 1);
            if (t.greeks < CON_GREEK_MAX) {
                u.greek[t.greeks] = u.len;
                j.greek[t.greeks] = j.len;
                t.greeks++;
            } else {
                con_fault::text_has_too_many_greek_letters();
            }
        }
    }
    if (t.conv == CONV_NONE) {
        u.at = u.len;
        j.at = j.len;
    }
    format_detail::fill_unused(t);
    return t;
}

// A text checked against the argument that goes with it.
template <class... Args>
struct con_format {
    con_text text;

    // Not explicit: a literal at the call is the text.
    template <std::size_t N>
    // cppcheck-suppress noExplicitConstructor
    consteval con_format(const char (&s)[N]) : text(con_encode(s))
    {
        if (text.conv != wanted())
            con_fault::conversion_does_not_match_the_argument();
    }

private:
    static consteval con_conv wanted();
};

template <>
consteval con_conv con_format<>::wanted() { return CONV_NONE; }
template <>
consteval con_conv con_format<int>::wanted() { return CONV_CHAR; }
template <>
consteval con_conv con_format<double>::wanted() { return CONV_FIXED2; }

#endif
