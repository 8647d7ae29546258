// A console text, checked and encoded when the program is compiled.
//
// A text is a UTF-8 literal at the call that writes it, and is its own
// format: con_printf("…"), con_printf("…%.2f…", v), con_printf("%c", 27)
// (console.h).  Each literal is a template argument (con_literal), and
// con_encoded<S> holds what the compiler makes of it, once for the whole
// program, as constants in read-only data: the text's bytes in each
// charset, Shift_JIS (the old console's exact bytes) and UTF-8 (with a
// blank after each Greek letter, which takes two columns in Shift_JIS but
// one on most UTF-8 terminals), each array of its own length; and in
// con_encoded<S>::text, the con_text that the console writes from: each
// form's bytes and length, where its conversion's output goes and where its
// Greek letters end (for the cursor moves on a terminal), and the
// conversion.
//
// Promises: con_encoded<S> compiles only if
//  - the text is well-formed UTF-8 and every character has a Shift_JIS form
//    (text.h);
//  - it holds at most one conversion, "%c" or "%.2f", and no other "%".
// Any other text does not compile, and the error names the fault (one of
// the functions of con_fault below); con_takes names the fault of an
// argument that the conversion does not take.
#ifndef BIASCALC_FORMAT_H
#define BIASCALC_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "text.h"

enum con_conv : unsigned char { CONV_NONE, CONV_CHAR, CONV_FIXED2 };

// A text in one charset.  Without a conversion, at is len.
struct con_form {
    const char *bytes;
    std::size_t len;
    std::size_t at;             // where the conversion's output goes
    const std::size_t *greek;  // just past each Greek letter (and its blank)
};

struct con_text {
    con_form form[2];  // by charset: form[CS_UTF8], form[CS_SJIS]
    con_conv conv;
    std::size_t greeks;
};

// Declared, never defined, and called only while a text is encoded when
// compiled: a call to one of them is the compiler's error, and its name
// says what is wrong with the text.
namespace con_fault {
void text_is_not_utf8();
void character_has_no_shift_jis_form();
void conversion_is_unknown();
void text_has_two_conversions();
void conversion_does_not_match_the_argument();
}  // namespace con_fault

// A text's literal as a template argument.  The text ends at its first
// NUL, as a C format does.
template <std::size_t N>
struct con_literal {
    char s[N];

    // Not explicit: a literal is the text.
    // cppcheck-suppress noExplicitConstructor
    constexpr con_literal(const char (&str)[N])
    {
        for (std::size_t i = 0; i < N; i++)
            s[i] = str[i];
    }
};

namespace format_detail {

// What encode finds of a text: each form's length and conversion place.
struct shape {
    std::size_t len[2] = {};
    std::size_t at[2] = {};
    std::size_t greeks = 0;
    con_conv conv = CONV_NONE;
};

// Where encode writes the forms: nowhere (null) while it only measures.
struct sinks {
    char *bytes[2];
    std::size_t *greek[2];
};

constexpr void append(shape &sh, const sinks &to, int cs, const char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++) {
        if (to.bytes[cs] != nullptr)
            to.bytes[cs][sh.len[cs]] = p[i];
        sh.len[cs]++;
    }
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

constexpr shape encode(const char *s, std::size_t n, const sinks &to)
{
    shape sh;
    const char *p = s, *end = s;
    while (end < s + n && *end != '\0')
        end++;
    while (p < end) {
        if (*p == '%') {
            if (sh.conv != CONV_NONE)
                con_fault::text_has_two_conversions();
            std::size_t k = 0;
            sh.conv = conversion(p, end, k);
            sh.at[CS_UTF8] = sh.len[CS_UTF8];
            sh.at[CS_SJIS] = sh.len[CS_SJIS];
            p += k;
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
        append(sh, to, CS_UTF8, ch, static_cast<std::size_t>(p - ch));
        const char two[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        append(sh, to, CS_SJIS, code > 0xFF ? two : two + 1, code > 0xFF ? 2 : 1);
        if (is_greek(cp)) {
            append(sh, to, CS_UTF8, " ", 1);
            for (int cs = 0; cs < 2; cs++)
                if (to.greek[cs] != nullptr)
                    to.greek[cs][sh.greeks] = sh.len[cs];
            sh.greeks++;
        }
    }
    if (sh.conv == CONV_NONE) {
        sh.at[CS_UTF8] = sh.len[CS_UTF8];
        sh.at[CS_SJIS] = sh.len[CS_SJIS];
    }
    return sh;
}

// The forms' bytes, each array of its own length (and one more, so that
// none is empty).
template <std::size_t U, std::size_t J, std::size_t G>
struct bytes {
    char utf8[U + 1] = {};
    char sjis[J + 1] = {};
    std::size_t utf8_greek[G + 1] = {};
    std::size_t sjis_greek[G + 1] = {};
};

template <class B>
constexpr B fill(const char *s, std::size_t n)
{
    B b;
    encode(s, n, {{b.utf8, b.sjis}, {b.utf8_greek, b.sjis_greek}});
    return b;
}

}  // namespace format_detail

// The text S as the compiler makes it, once for the program.
template <con_literal S>
struct con_encoded {
    static constexpr format_detail::shape shape = format_detail::encode(S.s, sizeof S.s, {});
    using bytes_type = format_detail::bytes<shape.len[CS_UTF8], shape.len[CS_SJIS], shape.greeks>;
    static constexpr bytes_type bytes = format_detail::fill<bytes_type>(S.s, sizeof S.s);
    static constexpr con_text text = {
        {{bytes.utf8, shape.len[CS_UTF8], shape.at[CS_UTF8], bytes.utf8_greek},
         {bytes.sjis, shape.len[CS_SJIS], shape.at[CS_SJIS], bytes.sjis_greek}},
        shape.conv,
        shape.greeks};
};

// Whether the text S takes what its call gives: want is the conversion that
// the argument goes with (none without one).  Only as a constant.
template <con_literal S>
constexpr bool con_takes(con_conv want)
{
    if (con_encoded<S>::shape.conv != want)
        con_fault::conversion_does_not_match_the_argument();
    return true;
}

#endif
