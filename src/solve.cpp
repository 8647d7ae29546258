// The bias solver and its report.  All six formulas solve
//     Rb (Vcc - Vc) = Hfe Rc (Vc - Vbe).
// Every operation is done in the extended format on operands widened from
// their stored floats; each result is narrowed once, when it is stored.  The
// association of each formula is fixed: it decides the last printed digit.
#include "bias.h"

#include "console.h"
#include "xfloat.h"

namespace {

const float scale = 1000.0f;      // kilo-ohms to ohms, V/ohm to mA, A to uA
const float marker = 999.0f;      // "the quantity to find"
const float rmarker = 999000.0f;  // 999 kilo-ohms once rescaled

// The circuit widened to the extended format, read afresh for each formula
// so that it sees the results stored before it.
struct wide {
    xf Vcc, Vc, Rb, Rc, Hfe, Vbe, k;
};

wide widen(const circuit &c)
{
    return {x_widen(c.Vcc), x_widen(c.Vc), x_widen(c.Rb), x_widen(c.Rc),
            x_widen(c.Hfe), x_widen(c.Vbe), x_widen(scale)};
}

}  // namespace

void solve_and_report(circuit &c)
{
    float Ic, Ib;

    c.Rb = x_to_f32(x_widen(scale) * x_widen(c.Rb));
    c.Rc = x_to_f32(x_widen(scale) * x_widen(c.Rc));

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
    if (c.Rb == rmarker) {
        const wide w = widen(c);
        c.Rb = x_to_f32((((w.Vc * w.Rc) * w.Hfe) - ((w.Rc * w.Hfe) * w.Vbe)) / (w.Vcc - w.Vc));
        con_printf("\n     ベース抵抗は    %.2fKΩ \n", x_to_f64(x_widen(c.Rb) / x_widen(scale)));
    }
    if (c.Rc == rmarker) {
        const wide w = widen(c);
        c.Rc = x_to_f32(((w.Vc * w.Rb) - (w.Vcc * w.Rb)) / ((w.Hfe * w.Vbe) - (w.Vc * w.Hfe)));
        con_printf("\n     コレクタ抵抗は  %.2fKΩ \n", x_to_f64(x_widen(c.Rc) / x_widen(scale)));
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

    const wide w = widen(c);
    Ic = x_to_f32(((w.Vcc - w.Vc) * w.k) / w.Rc);
    con_printf("     コレクタ電流は  %.2fｍＡ　\n", static_cast<double>(Ic));
    // The divisor Rb / 1000 stays in the extended format.
    Ib = x_to_f32(((w.Vc - w.Vbe) * w.k) / (w.Rb / w.k));
    con_printf("     ベース電流は　  %.2fμＡ　\n", static_cast<double>(Ib));
}
