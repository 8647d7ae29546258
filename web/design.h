// The design module's parts, as they call each other: the device
// (design-device.cpp), the figures' digits (design-format.cpp), the notes
// (design-notes.cpp), the worst case (design-worst.cpp) and the target
// current (design-target.cpp).  Its calls from the page are in design.cpp.
#ifndef BIASCALC_DESIGN_H
#define BIASCALC_DESIGN_H

#include <cstddef>
#include <string>
#include <vector>

#include "bias.h"
#include "xfloat.h"

// The quantities, in the order asked.
enum { VCC, VC, RB, RC, HFE, VBE };

constexpr float MARKER = 999.0f;  // the entry that marks the quantity to find

// ---- The device: the page's input in, the program's output kept ----

// The page writes its input here.
unsigned char *input_buffer();
std::size_t input_room();

// A call's start: the first n bytes of the buffer are its input, the
// output emptied.
void feed(std::size_t n);

// The input's lines, without their line ends.
std::vector<std::string> lines();

// The input's named lines (design-records.h) of a call: each field's text
// and the number the program reads in it, by the field's name; the
// repeated field's in the order given.
struct inputs {
    std::vector<std::string> names, texts;
    std::vector<float> values;
    std::vector<std::string> more_names, more_texts;  // the repeated fields', in order
    std::vector<float> more_values;
    const std::string &text(const char *name) const;
    float value(const char *name) const;
    std::vector<std::string> texts_of(const char *name) const;  // a repeated field's
    std::vector<float> values_of(const char *name) const;
};

// False where a field is missing, twice or unknown, or is not a number as
// the program reads it.
bool named(const char *call, inputs &in);

// A text read as the program reads an entry.
bool number(const std::string &t, float &v);

// What the calls have written, and a mark in it.
std::string &output();

// A stage: the entries as read, which were 999, the values once solved,
// and the currents.
struct stage {
    std::string text[6];
    bool solved[6];
    circuit c;
    float Ic, Ib;
};

// The value the program holds for a quantity, the resistors in ohms.
float at(const circuit &c, int q);

// The stage's entries read and solved by the program's solver, its lines
// kept out of the output; false when an entry is not a number.
bool read_stage(const std::string (&text)[6], stage &s);

// The stage of entries already read (their texts and the numbers the
// program reads in them), solved.
void stage_of(const std::string (&text)[6], const float (&v)[6], stage &s);

// The program's solver on s.c, its lines kept out; then the currents.
void solve(stage &s);

// ---- The figures' digits ----

std::string printed(double v);     // the program's two decimals
std::string fine(double v);        // a current to three figures at least
std::string digits(float v);       // the shortest the program reads back as v
std::string entry(xf v);           // five figures, typed as an entry
std::string rating(float ohms);    // ohms with a K or M
std::string shown(const stage &s, int q);  // as typed, or as printed
// A resistor with its unit: its text in KΩ, or below 0.01 KΩ (where two
// decimals would read 0.00) its value in ohms.
std::string said(const std::string &kohms_text, float ohms);
std::string said(const stage &s, int q);

// ---- The notes ----

// Writes the stage's notes (note records), and alone when it is no stage
// to draw from: more than one 999, or one that no transistor makes.
void notes(const stage &s);

// The worst case's notes: the design hFE outside its spread, no room to
// swing at the corners of the lowest Vc (headroom Vc - Vbe) or the highest
// (Vcc - Vc), the corners' greatest Ic, the power at the design point and
// the greatest at a corner (mW).
void worst_notes(float Hfe, const float (&hfe)[2], xf headroom_low, xf headroom_high, float ic_max, xf P0, xf P_max);

// The stage's notes, as notes() says them, kept out of the output.
struct said_note {
    std::string kind, ja, en;
};
std::vector<said_note> heard(const stage &s);

// ---- The stage as an amplifier (design-amp.cpp) ----
//
// Small-signal figures of the idealised part at a stage's operating point:
// no Early effect, no base spreading resistance, low frequency (the
// coupling capacitors shorts).  Currents in mA, resistances in kilo-ohms,
// transconductance in mS (mA/V), voltages in V.

// VT = kT/q (V) at T (°C).
xf thermal_voltage(float T);

// The collector current (mA): the program's Ic (mA), the current through
// Rc, less the base current Ib (µA).
xf collector_current(float Ic, float Ib);

// gm = Ic / VT.
xf transconductance(xf Ic, xf VT);

// rπ = β / gm, β = hFE - 1: the program's hFE is Rc's current over the
// base current, β + 1.
xf pi_resistance(float Hfe, xf gm);

// a ∥ b; either may be infinite (no such branch).
xf parallel(xf a, xf b);

// Av = vc / vb, base to collector, the feedback through Rb included:
// -(gm - 1/Rb) (Rc ∥ RL ∥ Rb).
xf voltage_gain(xf gm, xf Rb, xf Rc, xf RL);

// Zin = rπ ∥ Rb / (1 - Av), Rb's Miller part.
xf input_impedance(xf rpi, xf Rb, xf Av);

// The Miller part of Rb at the base: Rb / (1 - Av).
xf miller_part(xf Rb, xf Av);

// Zout at the collector, driven from Rs: Rc ∥ (Rb + Rp) / (1 + gm Rp),
// Rp = Rs ∥ rπ.
xf output_impedance(xf gm, xf rpi, xf Rb, xf Rc, xf Rs);

// vout / vs = Av Zin / (Rs + Zin).
xf source_gain(xf Av, xf Zin, xf Rs);

// 20 log10 |gain|.
double decibels(xf gain);

// The peak swings the collector has at Vc: down to Vce(sat), and up until
// the collector current is gone, Ic times the load it works into, |Av|/gm.
xf swing_to_saturation(float Vc, float vce_sat);
xf swing_to_cutoff(xf Ic, xf Av, xf gm);

// The part's model for SPICE: IS (A) such that Vbe is the stage's at its
// collector current at T; β at 25 °C of a part whose β at T is hFE - 1
// under SPICE's law BF (T/T0)^XTB; EG (V) such that, with XTI 0, SPICE's
// Vbe at a given current moves by drift (mV/K).
double saturation_current(xf Ic, float Vbe, xf VT);
xf beta_at_25(float Hfe, float T, float xtb);
xf energy_gap(float Vbe25, float drift);

// Writes the stage's figures (amp and part records), or the note that makes
// it no amplifier (not_amp); false then.
bool amplifier(const stage &s, float T, float Rs, float RL, float vce_sat, float xtb, float drift);

// The note that a collector current wanted (mA) is none, or more than a
// small-signal stage carries (the current note's threshold); true if so.
bool target_note(float Ic);

// ---- The target current ----

// Writes Rc for the current Ic (mA) wanted at Vcc and Vc (an rc record):
// answers 1, 0 when Rc is not finite and above zero, 2 when the current is
// refused (its note written, no Rc).
int target(float Vcc, float Vc, float Ic);

#endif
