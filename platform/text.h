// The encodings of the console texts.  The texts are written in the source as
// UTF-8; the console takes them as Shift_JIS (code page 932) or as UTF-8.
//
// Promises:
//  - locale_charset() sets LC_CTYPE from the environment and answers
//    CS_SJIS when its character set is a Shift_JIS one, else CS_UTF8.
//  - encode() appends the text in that charset: in Shift_JIS the exact bytes
//    of the old console; in UTF-8 the text itself, with one blank after each
//    Greek letter (Ω, μ), which takes two columns in Shift_JIS but one on a
//    UTF-8 terminal, so that every column stays where the old console put it.
//    It answers false if a character has no Shift_JIS form (it then writes
//    "?" for it), which the catalogue tests rule out for every text.
#ifndef BIASCALC_TEXT_H
#define BIASCALC_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

enum charset { CS_UTF8, CS_SJIS };

charset locale_charset();
bool is_sjis_name(const char *codeset);
bool encode(const char *text, std::size_t len, charset cs, std::string &out);

// For following the old console's cursor:
//  - next_char() decodes the character of a (well-formed UTF-8) text at s
//    and moves s past it;
//  - old_columns() is the columns that the old console gives a printable
//    character: one for ASCII and the half-width katakana, two for the rest;
//  - is_greek() tells the Greek letters, which take two columns there but
//    one on many terminals.
std::uint32_t next_char(const char *&s, const char *end);
int old_columns(std::uint32_t cp);
bool is_greek(std::uint32_t cp);

#endif
