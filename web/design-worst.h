// The worst case's parts (design-worst.cpp): the part's law over
// temperature, one corner of the stage, self-heating, and the choice of the
// worst corners, each a function of its parameters.
#ifndef BIASCALC_DESIGN_WORST_H
#define BIASCALC_DESIGN_WORST_H

#include <string>
#include <vector>

#include "design.h"

// The design point, the ranges and the part's coefficients.
struct model {
    std::string text[6];  // the design point's entries, Vc the marker
    float Vcc, Rb, Rc, Hfe, Vbe;
    float hfe[2];            // hFE's least and greatest at 25 °C
    float T[2];              // the ambient's ends, °C
    std::string T_text[2];   // as typed
    float tol;     // the resistors' tolerance, %
    float drift;   // Vbe's, mV/K
    float xtb;     // hFE's temperature exponent
    float theta;   // the junction's thermal resistance to the ambient, K/W (0: none)
    float supply;  // the supply's tolerance, %
    float spread;  // Vbe's spread between parts, ± mV
};

// hFE at T (°C) from its value at 25 °C: times (T/T0)^XTB, T and T0 =
// 298.15 K absolute.
xf hfe_at(float h25, xf T, float xtb);

// Vbe at T (°C): its 25 °C value moved by drift (mV/K) times (T - 25).
xf vbe_at(float vbe25, xf T, float drift);

// A value at an end of its tolerance (tol %): end -1 the low one, 1 the
// high one, 0 the value itself.
xf toleranced(float v, int end, float tol);

// The transistor's power (mW): Vce times the collector current (the
// program's Ic, through Rc, less Ib) plus Vbe times Ib.
xf power(const stage &s);

// Where a corner is: the ambient, hFE at 25 °C, and the end of each
// resistor, of the supply and of Vbe's spread.
struct place {
    float T, h25;
    int rb, rc, vcc, vbe;
};

// The stage at a place, its Vc solved by the program, at its junction's
// temperature Tj = T + theta P (the fixed point, where P is the power at
// Tj; T itself without self-heating), sought from the power guessed (mW).
struct corner_stage {
    stage s;
    xf Tj, P;
};
corner_stage corner(const model &m, const place &p, xf guess);

// The stages that give the lowest and highest Vc and Ic and the most
// power, the first of equals.
struct ends {
    std::size_t vc_min, vc_max, ic_min, ic_max, p_max;
};
ends worst_ends(const std::vector<corner_stage> &all);

// Every corner of the model at each hFE of h (at 25 °C): the ambient's
// ends, and each tolerance's, for those that are not zero.
std::vector<corner_stage> corners_at(const model &m, const std::vector<float> &h);

// Writes the worst case: the design point's power, the nominal row and
// those at the ends (corner records), the range and its notes, and the band
// at each hFE point.
void worst(const model &m, const std::vector<std::string> &point_text, const std::vector<float> &points);

// Writes a pair record for each pair of standard values (kilo-ohms, as
// typed) in place of the model's Rb and Rc.
void pairs(const model &m, const std::vector<std::string> &rb, const std::vector<std::string> &rc);

#endif
