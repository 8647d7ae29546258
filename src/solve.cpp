// The bias solver and its report.  All six formulas solve
//     Rb (Vcc - Vc) = Hfe Rc (Vc - Vbe).
// Every operation is done in the extended format on operands widened from
// their stored floats; each result is narrowed once, when it is stored.  The
// association of each formula is fixed: it decides the last printed digit.
#include "bias.h"

#include "console.h"
#include "xfloat.h"

namespace {

// The units: the resistors are entered in kilo-ohms and held in ohms; the
// collector current is V/ohm in milliamperes, the base current V/kilo-ohm
// (mA) in microamperes.
constexpr float ohms_per_kohm = 1000.0f;
constexpr float ma_per_a = 1000.0f;
constexpr float ua_per_ma = 1000.0f;

constexpr float marker = 999.0f;                 // "the quantity to find"
constexpr float rmarker = marker * ohms_per_kohm;  // 999 kilo-ohms once rescaled
static_assert(rmarker == 999000.0f, "the rescaled marker is exact");

// The circuit widened to the extended format, the resistors in ohms, read
// afresh for each formula so that it sees the results stored before it.
struct wide {
    xf Vcc, Vc, Rb, Rc, Hfe, Vbe;
};

wide widen(const circuit &c)
{
    return {x_widen(c.Vcc), x_widen(c.Vc), x_widen(c.in_ohms.Rb), x_widen(c.in_ohms.Rc), x_widen(c.Hfe), x_widen(c.Vbe)};
}

}  // namespace

// The quotient rounded to the extended format, then to double.
double kohms(float ohms) { return x_to_f64(x_widen(ohms) / x_widen(ohms_per_kohm)); }

void solve_and_report(circuit &c)
{
    float Ic, Ib;

    c.in_ohms.Rb = x_to_f32(x_widen(ohms_per_kohm) * x_widen(c.Rb));
    c.in_ohms.Rc = x_to_f32(x_widen(ohms_per_kohm) * x_widen(c.Rc));

    if (c.Vcc == marker) {
        const wide w = widen(c);
        c.Vcc = x_to_f32(((((w.Rc * w.Hfe) + w.Rb) * w.Vc) - ((w.Rc * w.Hfe) * w.Vbe)) / w.Rb);
        con_printf("\n     電源電圧は      %.2fＶ \n", static_cast<double>(c.Vcc));
    }
    if (c.Vc == marker) {
        const wide w = widen(c);
        c.Vc = x_to_f32(((w.Vcc * w.Rb) + ((w.Rc * w.Hfe) * w.Vbe)) / ((w.Rc * w.Hfe) + w.Rb));
        con_printf("\n     コレクタ電圧は  %.2fＶ \n", static_cast<double>(c.Vc));
    }
    if (c.in_ohms.Rb == rmarker) {
        const wide w = widen(c);
        c.in_ohms.Rb = x_to_f32((((w.Vc * w.Rc) * w.Hfe) - ((w.Rc * w.Hfe) * w.Vbe)) / (w.Vcc - w.Vc));
        con_printf("\n     ベース抵抗は    %.2fKΩ \n", kohms(c.in_ohms.Rb));
    }
    if (c.in_ohms.Rc == rmarker) {
        const wide w = widen(c);
        c.in_ohms.Rc = x_to_f32(((w.Vc * w.Rb) - (w.Vcc * w.Rb)) / ((w.Hfe * w.Vbe) - (w.Vc * w.Hfe)));
        con_printf("\n     コレクタ抵抗は  %.2fKΩ \n", kohms(c.in_ohms.Rc));
    }
    if (c.Hfe == marker) {
        const wide w = widen(c);
        c.Hfe = x_to_f32(((w.Vc * w.Rb) - (w.Vcc * w.Rb)) / ((w.Rc * w.Vbe) - (w.Vc * w.Rc)));
        con_printf("\n     電流増幅率は    %.2f \n", static_cast<double>(c.Hfe));
    }
    if (c.Vbe == marker) {
        const wide w = widen(c);
        c.Vbe = x_to_f32(((((w.Rc * w.Hfe) + w.Rb) * w.Vc) - (w.Vcc * w.Rb)) / (w.Rc * w.Hfe));
        con_printf("\n     ﾍﾞｰｽ･ｴﾐｯﾀ電圧は %.2fＶ \n", static_cast<double>(c.Vbe));
    }

    currents(c, Ic, Ib);
    con_printf("     コレクタ電流は  %.2fｍＡ　\n", static_cast<double>(Ic));
    con_printf("     ベース電流は　  %.2fμＡ　\n", static_cast<double>(Ib));
}

void currents(const circuit &c, float &Ic, float &Ib)
{
    const wide w = widen(c);
    Ic = x_to_f32(((w.Vcc - w.Vc) * x_widen(ma_per_a)) / w.Rc);
    // The divisor, Rb in kilo-ohms, stays in the extended format.
    Ib = x_to_f32(((w.Vc - w.Vbe) * x_widen(ua_per_ma)) / (w.Rb / x_widen(ohms_per_kohm)));
}
