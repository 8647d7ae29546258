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
    std::vector<std::string> more_texts;
    std::vector<float> more_values;
    const std::string &text(const char *name) const;
    float value(const char *name) const;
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

// The program's solver on s.c, its lines kept out; then the currents.
void solve(stage &s);

// ---- The figures' digits ----

std::string two(double v);         // the program's two decimals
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

// Writes the stage's notes (note records), and alone when more than one
// 999 makes it no stage to draw from.
void notes(const stage &s);

// The note that a corner of the worst case has no room to swing, if so.
void corner_note(xf headroom_low, xf headroom_high);

// The note that a collector current wanted (mA) is none, or more than a
// small-signal stage carries (the current note's threshold); true if so.
bool target_note(float Ic);

// ---- The target current ----

// Writes Rc for the current Ic (mA) wanted at Vcc and Vc (an rc record):
// answers 1, 0 when Rc is not finite and above zero, 2 when the current is
// refused (its note written, no Rc).
int target(float Vcc, float Vc, float Ic);

#endif
