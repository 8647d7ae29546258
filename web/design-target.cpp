// The collector resistor for a collector current wanted: Rc = (Vcc - Vc) /
// Ic, in kilo-ohms, in the program's arithmetic; Rb then from the
// program's own solver, and the notes on that stage.
#include <cmath>

#include "design-records.h"
#include "design.h"

bool target(const std::string &Vcc, const std::string &Vc, float Ic, const std::string &Hfe, const std::string &Vbe)
{
    float vcc, vc;
    number(Vcc, vcc);
    number(Vc, vc);
    const float Rc = x_to_f32((x_widen(vcc) - x_widen(vc)) / x_widen(Ic));
    put<rec::rc>(digits(Rc), printed(Rc));
    if (!(Rc > 0 && std::isfinite(Rc)))
        return false;
    stage s;
    if (read_stage({Vcc, Vc, "999", digits(Rc), Hfe, Vbe}, s))
        notes(s, true);
    return true;
}
