// The worst case's parts (design-worst.cpp): the part's law over
// temperature, one corner of the stage, and the choice of the worst ones,
// each a function of its parameters.
#ifndef BIASCALC_DESIGN_WORST_H
#define BIASCALC_DESIGN_WORST_H

#include <string>
#include <vector>

#include "design.h"

// The design point and the part's coefficients.
struct model {
    std::string text[6];  // the design point's entries, Vc the marker
    float Vcc, Rb, Rc, Hfe, Vbe;
    float tol;    // the resistors' tolerance, %
    float drift;  // Vbe's, mV/K
    float xtb;    // hFE's temperature exponent
};

// hFE at T (°C) from its value at 25 °C: times (T/T0)^XTB, T and T0 =
// 298.15 K absolute.
xf hfe_at(float h25, float T, float xtb);

// Vbe at T (°C): its 25 °C value moved by drift (mV/K) times (T - 25).
xf vbe_at(float vbe25, float T, float drift);

// A resistor at an end of its tolerance (tol %): end -1 the low one, 1 the
// high one, 0 the value itself.
xf toleranced(float r, int end, float tol);

// Where a corner is: its temperature, its hFE at 25 °C, each resistor's end.
struct place {
    float T, h25;
    int rb, rc;
};

// The stage at a place, its Vc solved by the program.
stage corner(const model &m, const place &p);

// The stages that give the lowest and highest Vc and Ic, the first of equals.
struct ends {
    std::size_t vc_min, vc_max, ic_min, ic_max;
};
ends worst_ends(const std::vector<stage> &all);

// Writes the worst case: the nominal row and those at the ends (corner
// records), the range and its note, and the band at each hFE point.
void worst(const model &m, const std::string (&T_text)[2], const float (&T)[2], const float (&hfe)[2],
           const std::vector<std::string> &point_text, const std::vector<float> &points);

#endif
