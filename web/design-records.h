// The design module's interface to the page, declared once: the records
// that its calls write and the inputs that they take.  The page's reader
// and writer of both are made from these two tables when the site is built
// (make-records.mjs writes design-records.js), as its texts are made from
// the program's sources.
//
// Promises:
//  - A record is a line: its name, then its fields in the order declared,
//    parted by tabs.  put<R>(...) writes record R and takes exactly its
//    fields, or does not compile.
//  - An input is a line: the field's name, a tab, its text.  Every field
//    declared must be there, each once; a repeated field ("point") may be
//    there any number of times.
#ifndef BIASCALC_DESIGN_RECORDS_H
#define BIASCALC_DESIGN_RECORDS_H

#include <cstddef>
#include <string>

enum class rec { cell, currents, sens, note, alone, resistors, corner, range, band, rc };

struct record_kind {
    rec r;
    const char *name;
    const char *fields;  // their names, parted by blanks
};

// clang-format off
constexpr record_kind RECORDS[] = {
    // design_row: each cell as the program stores it (none: no number,
    // nan, neg, zero, pos)
    {rec::cell, "cell", "stored"},
    // the stored currents, mA and µA, to three figures at least
    {rec::currents, "currents", "Ic Ib"},
    // S = Rb / (Rb + hFE Rc) and 10 S; G = hFE / (Rb + hFE Rc), mA per V,
    // and 10 G, µA per 10 mV
    {rec::sens, "sens", "S S10 G G10"},
    // a note on the stage (design-notes.cpp)
    {rec::note, "note", "kind brief ja en"},
    // more than one 999: nothing is to be drawn from markers' values
    {rec::alone, "alone", ""},
    // Rb and Rc as the section says them, with their unit: in KΩ as typed
    // or as the program prints them, below 0.01 KΩ in ohms
    {rec::resistors, "resistors", "Rb Rc"},
    // design_worst: the nominal stage, then each corner at an end of Vc or
    // Ic (which: nominal, or vc-min, vc-max, ic-min, ic-max joined by
    // commas); its entries as the program reads them back
    {rec::corner, "corner", "which T hFE Vbe Rb Rc Vc Ic Ib"},
    // over the corners: Vc and Ic, and the headroom Vc - Vbe at the lowest
    // Vc and Vcc - Vc at the highest
    {rec::range, "range", "vc_low vc_high ic_low ic_high headroom_low headroom_high"},
    // at one hFE point, over the temperatures and the tolerance
    {rec::band, "band", "hFE vc_low vc_high ic_low ic_high"},
    // design_target: Rc in kilo-ohms as digits the program reads back as
    // it, in its two decimals, and as the section says it (its unit, in
    // ohms below 0.01 KΩ)
    {rec::rc, "rc", "digits shown said"},
};
// clang-format on

// The inputs of the calls that take named lines.
struct input_kind {
    const char *call;
    const char *fields;    // each once, parted by blanks
    const char *repeated;  // any number of times, or ""
};

// clang-format off
constexpr input_kind INPUTS[] = {
    // the design point (Vc solved), hFE min and max at 25 °C, the
    // temperatures (°C), the resistors' tolerance (%), Vbe's drift (mV/K),
    // the hFE law's exponent; the hFE points of the band
    {"worst", "Vcc Rb Rc Hfe Vbe hfe_min hfe_max t_min t_max tol drift xtb", "point"},
    // the supply, the collector voltage and the collector current wanted (mA)
    {"target", "Vcc Vc Ic", ""},
};
// clang-format on

// How many names a list of them holds.
constexpr std::size_t names_in(const char *s)
{
    std::size_t n = 0;
    for (bool in_name = false; *s; s++) {
        if (*s != ' ' && !in_name)
            n++;
        in_name = *s != ' ';
    }
    return n;
}

constexpr const record_kind &record_of(rec r)
{
    for (const record_kind &k : RECORDS)
        if (k.r == r)
            return k;
    return RECORDS[0];  // not reached: every record is declared
}

// Appends one record to the module's output.
void put_record(const char *name, const std::string *fields, std::size_t n);

template <rec R, typename... F>
void put(const F &...f)
{
    static_assert(record_of(R).r == R, "the record is declared");
    static_assert(sizeof...(F) == names_in(record_of(R).fields), "the record takes its declared fields");
    const std::string fields[sizeof...(F) + 1] = {std::string(f)...};
    put_record(record_of(R).name, fields, sizeof...(F));
}

#endif
