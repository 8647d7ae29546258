// The stage as an amplifier: its small-signal figures at the operating
// point that the program solved, in its extended arithmetic, and the part's
// model for a SPICE netlist of it.
//
// The circuit: Rc from Vcc to the collector, Rb from the collector to the
// base, the emitter grounded; the source vs through Rs and a large
// capacitor to the base, the load RL through another from the collector.
// The part is the program's: a collector current β Ib and nothing else (no
// Early effect, no base spreading resistance), and at low frequency the
// capacitors are shorts.  Its small-signal model is then gm vb from
// collector to emitter and rπ = β/gm from base to emitter.
//
// Av, the base driven: the currents leaving the collector node sum to zero,
//     vc/Rc + vc/RL + gm vb + (vc - vb)/Rb = 0,
// so vc (1/Rc + 1/RL + 1/Rb) = vb (1/Rb - gm), and
//     Av = vc/vb = -(gm - 1/Rb) (Rc ∥ RL ∥ Rb).
// Zin: the base takes vb/rπ, and (vb - vc)/Rb = vb (1 - Av)/Rb through Rb,
//     Zin = rπ ∥ Rb/(1 - Av),
// the second Rb's Miller part.  The source sees Zin behind Rs:
//     vout/vs = Av Zin/(Rs + Zin).
// Zout: vs shorted, the base holds Rp = Rs ∥ rπ to ground, so a test
// voltage vc at the collector gives vb = vc Rp/(Rb + Rp), and the collector
// takes vc/Rc + gm vb + (vc - vb)/Rb = vc (1/Rc + (1 + gm Rp)/(Rb + Rp)):
//     Zout = Rc ∥ (Rb + Rp)/(1 + gm Rp).
// The swing: the collector falls to Vce(sat) at most, and rises until the
// collector current is gone, by Ic times the load that current works into,
// vc/ic = Av/gm (ic = gm vb), that is (1 - 1/(gm Rb)) (Rc ∥ RL ∥ Rb).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "design-records.h"
#include "design-worst.h"
#include "design.h"

static xf x(float v) { return x_widen(v); }

static xf ratio(std::uint64_t a, std::uint64_t b) { return x_from_u64(a) / x_from_u64(b); }

// k/q in V/K: k = 1.380649e-23 J/K and q = 1.602176634e-19 C, both exact.
xf thermal_voltage(float T)
{
    const xf kelvin = x(T) + ratio(27315, 100);
    return (kelvin * x_from_u64(1380649)) / x_from_u64(16021766340ULL);
}

xf collector_current(float Ic, float Ib) { return x(Ic) - (x(Ib) / x(1000.0f)); }

xf transconductance(xf Ic, xf VT) { return Ic / VT; }

xf pi_resistance(float Hfe, xf gm) { return (x(Hfe) - x(1.0f)) / gm; }

xf parallel(xf a, xf b)
{
    const xf one = x(1.0f);
    return one / ((one / a) + (one / b));
}

xf voltage_gain(xf gm, xf Rb, xf Rc, xf RL)
{
    return -((gm - (x(1.0f) / Rb)) * parallel(parallel(Rc, RL), Rb));
}

xf miller_part(xf Rb, xf Av) { return Rb / (x(1.0f) - Av); }

xf input_impedance(xf rpi, xf Rb, xf Av) { return parallel(rpi, miller_part(Rb, Av)); }

xf output_impedance(xf gm, xf rpi, xf Rb, xf Rc, xf Rs)
{
    const xf Rp = parallel(Rs, rpi);
    return parallel(Rc, (Rb + Rp) / (x(1.0f) + (gm * Rp)));
}

xf source_gain(xf Av, xf Zin, xf Rs) { return (Av * Zin) / (Rs + Zin); }

// The logarithm alone in double, as the worst case's power: the extended
// format here has none, and double's digits are far past those shown.
double decibels(xf gain) { return 20.0 * std::log10(std::fabs(x_to_f64(gain))); }

xf swing_to_saturation(float Vc, float vce_sat) { return x(Vc) - x(vce_sat); }

xf swing_to_cutoff(xf Ic, xf Av, xf gm)
{
    const xf load = -(Av / gm);
    return Ic * load;
}

// exp in double: six digits of IS hold Vbe to far better than a microvolt.
double saturation_current(xf Ic, float Vbe, xf VT)
{
    return (x_to_f64(Ic) / 1000.0) / std::expm1(static_cast<double>(Vbe) / x_to_f64(VT));
}

// The program's law gives hFE (T/T0)^XTB at T; hfe_at(1, T, XTB) is that
// factor.
xf beta_at_25(float Hfe, float T, float xtb) { return (x(Hfe) - x(1.0f)) / hfe_at(1.0f, x(T), xtb); }

// SPICE scales IS by exp((T/T0 - 1) EG/VT) (XTI 0), so that at a given
// current Vbe(T) = Vbe25 + (T/T0 - 1)(Vbe25 - EG): the drift is
// (Vbe25 - EG)/T0, T0 = 298.15 K.
xf energy_gap(float Vbe25, float drift)
{
    return x(Vbe25) - ((x(drift) / x(1000.0f)) * ratio(29815, 100));
}

namespace {

// The notes after which a stage is no amplifier: nothing to work from
// (two 999s, a value not finite, a resistor, gain or supply of zero or
// less), or no working point (Vc outside Vbe to Vcc or too close to either
// end, Vbe not a junction's).
const char *const NO_AMPLIFIER[] = {"markers", "vc", "Vcc", "Rb", "Rc", "Hfe", "vbe", "swing", "inf", "nan"};

bool stops(const std::string &kind)
{
    for (const char *k : NO_AMPLIFIER)
        if (kind == k)
            return true;
    return false;
}

std::string sci(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.6e", v);
    return b;
}

}  // namespace

bool amplifier(const stage &s, float T, float Rs, float RL, float vce_sat, float xtb, float drift)
{
    for (const said_note &n : heard(s))
        if (stops(n.kind)) {
            put<rec::not_amp>(n.kind, "小信号の値とネットリストはありません。" + n.ja,
                              "No small-signal figures and no netlist: " + n.en);
            return false;
        }
    const xf Ic = collector_current(s.Ic, s.Ib), VT = thermal_voltage(T), gm = transconductance(Ic, VT);
    const xf sat = swing_to_saturation(s.c.Vc, vce_sat);
    if (!(Ic > x(0.0f)) || !(sat > x(0.0f))) {
        put<rec::not_amp>("vce-sat",
                          "小信号の値とネットリストはありません。コレクタ電流が 0 以下か、Vc（" + printed(s.c.Vc) +
                              " V）が Vce(sat)（" + digits(vce_sat) + " V）以下で、飽和側に振れる余地がありません。",
                          "No small-signal figures and no netlist: the collector current is zero or less, or Vc (" +
                              printed(s.c.Vc) + " V) is at or below Vce(sat) (" + digits(vce_sat) +
                              " V), leaving no room to swing.");
        return false;
    }
    const xf kilo = x(1000.0f), Rb = x(s.c.in_ohms.Rb) / kilo, Rc = x(s.c.in_ohms.Rc) / kilo;
    const xf rpi = pi_resistance(s.c.Hfe, gm), Av = voltage_gain(gm, Rb, Rc, x(RL));
    const xf Zin = input_impedance(rpi, Rb, Av), Avs = source_gain(Av, Zin, x(Rs));
    const xf cut = swing_to_cutoff(Ic, Av, gm), peak = sat < cut ? sat : cut;
    put<rec::amp>(printed(s.c.Vc), entry(VT * kilo), fine(x_to_f64(Ic)), entry(gm), entry(rpi), entry(x(s.c.Hfe) - x(1.0f)), entry(Av),
                  printed(decibels(Av)), entry(miller_part(Rb, Av)), entry(Zin), entry(output_impedance(gm, rpi, Rb, Rc, x(Rs))),
                  entry(Avs), printed(decibels(Avs)), entry(-(Av / gm)), fine(x_to_f64(sat)), fine(x_to_f64(cut)),
                  fine(x_to_f64(peak)));
    put<rec::part>(digits(s.c.Vcc), digits(s.c.in_ohms.Rb), digits(s.c.in_ohms.Rc), digits(x_to_f32(x(Rs) * kilo)),
                   digits(x_to_f32(x(RL) * kilo)), sci(saturation_current(Ic, s.c.Vbe, VT)),
                   entry(beta_at_25(s.c.Hfe, T, xtb)), entry(energy_gap(s.c.Vbe, drift)));
    return true;
}
