// The collector resistor for a collector current wanted: Rc = (Vcc - Vc) /
// Ic, in kilo-ohms, in the program's arithmetic.  (Rb then comes from the
// program's own solver, as a row.)
#include <cmath>

#include "design-records.h"
#include "design.h"

int target(float Vcc, float Vc, float Ic)
{
    if (target_note(Ic))
        return 2;
    const float Rc = x_to_f32((x_widen(Vcc) - x_widen(Vc)) / x_widen(Ic));
    put<rec::rc>(digits(Rc), printed(Rc), said(printed(Rc), x_to_f32(x_widen(Rc) * x_widen(1000.0f))));
    return Rc > 0 && std::isfinite(Rc) ? 1 : 0;
}
