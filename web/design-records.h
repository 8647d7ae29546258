// The design module's interface to the page, declared once: the records
// that its calls write and the inputs that they take.  The page's reader
// and writer of both are made from these two tables when the site is built
// (make-records.mjs writes design-records.js), as its texts are made from
// the program's sources.
//
// Promises:
//  - A record is a line: its name, then its fields in the order declared,
//    parted by tabs; a field holds no tab, line end or NUL (a text from the
//    input that has one has a blank there).  put<R>(...) writes record R
//    and takes exactly its fields, or does not compile.
//  - An input is a line: the field's name, a tab, its text.  Every field
//    declared must be there, each once; a repeated field ("point") may be
//    there any number of times, in the order meant.
#ifndef BIASCALC_DESIGN_RECORDS_H
#define BIASCALC_DESIGN_RECORDS_H

#include <cstddef>
#include <string>

enum class rec { cell, currents, sens, note, alone, resistors, heat, corner, range, band, pair, rc, amp, part, not_amp };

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
    // no stage to draw from: more than one 999 (nothing is to be drawn from
    // markers' values), or one that no transistor makes (a Vbe outside a
    // junction's, a current that runs backwards)
    {rec::alone, "alone", ""},
    // Rb and Rc as the section says them, with their unit: in KΩ as typed
    // or as the program prints them, below 0.01 KΩ in ohms
    {rec::resistors, "resistors", "Rb Rc"},
    // design_worst: the transistor's power at the design point (mW: Vce
    // times the collector current, the program's Ic less Ib, plus Vbe Ib)
    // and its junction's temperature there at 25 °C (°C)
    {rec::heat, "heat", "P Tj"},
    // the nominal stage, then each corner at an end of Vc, Ic or the power
    // (which: nominal, or vc-min, vc-max, ic-min, ic-max, p-max joined by
    // commas): the ambient and the junction's temperature (°C), its entries
    // as the program reads them back, what it printed and its power (mW)
    {rec::corner, "corner", "which T Tj Vcc hFE Vbe Rb Rc Vc Ic Ib P"},
    // over the nominal stage and the corners: Vc and Ic, and the headroom
    // Vc - Vbe at the lowest Vc and Vcc - Vc at the highest
    {rec::range, "range", "vc_low vc_high ic_low ic_high headroom_low headroom_high"},
    // at one hFE point, over the temperatures and the tolerance
    {rec::band, "band", "hFE vc_low vc_high ic_low ic_high"},
    // design_pairs: a pair of standard values (kilo-ohms, as typed), its Vc
    // and Ic at the design hFE, and over the worst case
    {rec::pair, "pair", "Rb Rc Vc Ic vc_low vc_high ic_low ic_high"},
    // design_target: Rc in kilo-ohms as digits the program reads back as
    // it, in its two decimals, and as the section says it (its unit, in
    // ohms below 0.01 KΩ)
    {rec::rc, "rc", "digits shown said"},
    // design_amp (design-amp.cpp): Vc, VT (mV), the collector current (mA), gm
    // (mS), rπ (kΩ), β, Av = vc/vb and in dB, Rb's Miller part, Zin and
    // Zout (kΩ), vout/vs and in dB, the collector's AC load |Av|/gm (kΩ),
    // the peak swings (V) to saturation, to cut-off and the lesser
    {rec::amp, "amp", "Vc VT Ic gm rpi beta Av Av_dB miller Zin Zout Avs Avs_dB Rac sat cut swing"},
    // the stage for SPICE: Vcc, Rb and Rc (ohms) as the program holds them,
    // Rs and RL (ohms); its part's IS (A), BF at 25 °C, EG (V)
    {rec::part, "part", "Vcc Rb Rc Rs RL IS BF EG"},
    // no amplifier: the note that makes it none, and why in both languages
    {rec::not_amp, "not_amp", "kind ja en"},
};
// clang-format on

// The inputs of the calls that take named lines.
struct input_kind {
    const char *call;
    const char *fields;    // each once, parted by blanks
    const char *repeated;  // each any number of times, parted by blanks
};

// clang-format off
constexpr input_kind INPUTS[] = {
    // the design point (Vc solved), hFE min and max at 25 °C, the
    // temperatures (°C), the resistors' tolerance (%), Vbe's drift (mV/K),
    // the hFE law's exponent, the junction's thermal resistance to the
    // ambient (K/W), the supply's tolerance (%), Vbe's spread between parts
    // (mV); the hFE points of the band
    {"worst", "Vcc Rb Rc Hfe Vbe hfe_min hfe_max t_min t_max tol drift xtb theta supply spread", "point"},
    // the worst case's fields, and the pairs of standard values (kilo-ohms):
    // the n-th pair is the n-th rb and the n-th rc
    {"pairs", "Vcc Hfe Vbe hfe_min hfe_max t_min t_max tol drift xtb theta supply spread", "rb rc"},
    // the supply, the collector voltage and the collector current wanted
    // (mA)
    {"target", "Vcc Vc Ic", ""},
    // a stage's six entries (999 the one solved), its temperature (°C), the
    // source and load resistances (kΩ; +INF for no load), Vce(sat) (V), the
    // hFE law's exponent and Vbe's drift (mV/K)
    {"amp", "Vcc Vc Rb Rc Hfe Vbe T Rs RL vce_sat xtb drift", ""},
};
// clang-format on

// How many names a list of them holds.
constexpr std::size_t names_in(const char *s)
{
    std::size_t n = 0;
    for (bool in_name = false; *s != '\0'; s++) {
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
