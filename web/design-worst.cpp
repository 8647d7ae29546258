// The worst case: the stage over a temperature range, the spread of hFE,
// the resistors' and the supply's tolerance and Vbe's spread between parts,
// each corner at its junction's temperature.  Each corner is a cycle of the
// program's, its entries worked out in the extended format and given as
// digits that the program reads back; its Vc solved.
#include <cmath>
#include <string>
#include <vector>

#include "design-records.h"
#include "design-worst.h"

// The design point's temperature, and 0 °C in kelvin.
constexpr float T_DESIGN = 25.0f, T_ZERO = 273.15f;

// Self-heating settles when the junction moves less than this (K) in a
// pass; a stage does within a few.  The passes are bounded all the same.
constexpr float SETTLED = 0.001f;
constexpr int PASSES = 100;

static xf x(float v) { return x_widen(v); }

xf hfe_at(float h25, xf T, float xtb)
{
    const xf ratio = (T + x(T_ZERO)) / (x(T_DESIGN) + x(T_ZERO));
    // The power alone in double: the extended format here has no logarithm,
    // and double's digits are far past the five given to the program.
    return x(h25) * x_widen(std::pow(x_to_f64(ratio), static_cast<double>(xtb)));
}

xf vbe_at(float vbe25, xf T, float drift) { return x(vbe25) + (x(drift) / x(1000.0f)) * (T - x(T_DESIGN)); }

xf toleranced(float v, int end, float tol)
{
    const xf off = x(tol) / x(100.0f), one = x(1.0f);
    return end == 0 ? x(v) : x(v) * (end > 0 ? one + off : one - off);
}

xf power(const stage &s)
{
    const xf kilo = x(1000.0f), Ib = x(s.Ib) / kilo;  // mA
    return (x(s.c.Vc) * (x(s.Ic) - Ib)) + (x(s.c.Vbe) * Ib);
}

// A corner's entries that do not move with its junction's temperature:
// the supply and the resistors at their ends, read once.
struct fixed {
    std::string text[6];
    float v[6];
};

static fixed fixed_at(const model &m, const place &p)
{
    fixed f;
    for (int q = 0; q < 6; q++)
        f.text[q] = m.text[q];
    if (p.vcc != 0)
        f.text[VCC] = entry(toleranced(m.Vcc, p.vcc, m.supply));
    if (p.rb != 0)
        f.text[RB] = entry(toleranced(m.Rb, p.rb, m.tol));
    if (p.rc != 0)
        f.text[RC] = entry(toleranced(m.Rc, p.rc, m.tol));
    for (int q = 0; q < 6; q++)
        number(f.text[q], f.v[q]);  // digits, or +INF and the like: each reads as a number
    return f;
}

// The entries of hFE and Vbe at a place with its junction at Tj, as
// typed where they do not move from the design point's.
static void part_at(const model &m, const place &p, xf Tj, std::string &hfe, std::string &vbe)
{
    hfe = m.text[HFE];
    vbe = m.text[VBE];
    if (Tj != x(T_DESIGN) || p.h25 != m.Hfe || p.vbe != 0) {
        hfe = entry(hfe_at(p.h25, Tj, m.xtb));
        vbe = entry(vbe_at(m.Vbe, Tj, m.drift) + x(static_cast<float>(p.vbe)) * (x(m.spread) / x(1000.0f)));
    }
}

// The stage of the fixed entries with those of hFE and Vbe.
static stage with_part(const fixed &f, const std::string &hfe, const std::string &vbe)
{
    std::string text[6];
    float v[6];
    for (int q = 0; q < 6; q++) {
        text[q] = f.text[q];
        v[q] = f.v[q];
    }
    text[HFE] = hfe;
    text[VBE] = vbe;
    number(hfe, v[HFE]);
    number(vbe, v[VBE]);
    stage s = {};
    stage_of(text, v, s);
    return s;
}

static stage at_junction(const model &m, const place &p, const fixed &f, xf Tj)
{
    std::string hfe, vbe;
    part_at(m, p, Tj, hfe, vbe);
    return with_part(f, hfe, vbe);
}

corner_stage corner(const model &m, const place &p, xf guess)
{
    const fixed f = fixed_at(m, p);
    // The first pass at the junction's temperature for the power guessed
    // (the design point's), which lies near the corner's.
    const xf T0 = m.theta > 0 ? x(p.T) + (x(m.theta) * guess) / x(1000.0f) : x(p.T);
    corner_stage c = {at_junction(m, p, f, T0), T0, x(0.0f)};
    c.P = power(c.s);
    if (m.theta <= 0)
        return c;
    // Until the junction settles, or moves too little to change the
    // entries (five figures), which then give the same stage again.
    for (int pass = 0; pass < PASSES; pass++) {
        const xf Tj = x(p.T) + (x(m.theta) * c.P) / x(1000.0f);
        const xf moved = Tj < c.Tj ? c.Tj - Tj : Tj - c.Tj;
        if (!(moved >= x(0.0f)))
            break;  // no number: nothing to settle
        std::string hfe, vbe;
        part_at(m, p, Tj, hfe, vbe);
        c.Tj = Tj;
        if (hfe == c.s.text[HFE] && vbe == c.s.text[VBE])
            break;
        c.s = with_part(f, hfe, vbe);
        c.P = power(c.s);
        if (moved < x(SETTLED))
            break;
    }
    return c;
}

ends worst_ends(const std::vector<corner_stage> &all)
{
    ends e = {0, 0, 0, 0, 0};
    for (std::size_t i = 1; i < all.size(); i++) {
        if (all[i].s.c.Vc < all[e.vc_min].s.c.Vc)
            e.vc_min = i;
        if (all[i].s.c.Vc > all[e.vc_max].s.c.Vc)
            e.vc_max = i;
        if (all[i].s.Ic < all[e.ic_min].s.Ic)
            e.ic_min = i;
        if (all[i].s.Ic > all[e.ic_max].s.Ic)
            e.ic_max = i;
        if (all[i].P > all[e.p_max].P)
            e.p_max = i;
    }
    return e;
}

std::vector<corner_stage> corners_at(const model &m, const std::vector<float> &h)
{
    const place design = {T_DESIGN, m.Hfe, 0, 0, 0, 0};
    const xf guess = power(at_junction(m, design, fixed_at(m, design), x(T_DESIGN)));
    std::vector<int> vccs = {0}, vbes = {0};
    if (m.supply > 0)
        vccs = {-1, 1};
    if (m.spread > 0)
        vbes = {-1, 1};
    std::vector<corner_stage> all;
    for (float T : m.T)
        for (float hc : h)
            for (int rb : {-1, 1})
                for (int rc : {-1, 1})
                    for (int vcc : vccs)
                        for (int vbe : vbes)
                            all.push_back(corner(m, {T, hc, rb, rc, vcc, vbe}, guess));
    return all;
}

// Temperatures as the table gives them: two decimals.
static std::string celsius(xf T) { return printed(x_to_f64(T)); }

static void row(const std::string &which, const std::string &T, const corner_stage &c)
{
    const stage &s = c.s;
    put<rec::corner>(which, T, celsius(c.Tj), s.text[VCC], s.text[HFE], s.text[VBE], s.text[RB], s.text[RC], printed(s.c.Vc),
                     fine(s.Ic), fine(s.Ib), printed(x_to_f64(c.P)));
}

// The lowest and highest of the nominal stage and the corners.
struct range {
    float vc_low, vc_high, ic_low, ic_high;
};

static range over(const stage &nominal, const std::vector<corner_stage> &all, const ends &e)
{
    range r = {all[e.vc_min].s.c.Vc, all[e.vc_max].s.c.Vc, all[e.ic_min].s.Ic, all[e.ic_max].s.Ic};
    r.vc_low = nominal.c.Vc < r.vc_low ? nominal.c.Vc : r.vc_low;
    r.vc_high = nominal.c.Vc > r.vc_high ? nominal.c.Vc : r.vc_high;
    r.ic_low = nominal.Ic < r.ic_low ? nominal.Ic : r.ic_low;
    r.ic_high = nominal.Ic > r.ic_high ? nominal.Ic : r.ic_high;
    return r;
}

void worst(const model &m, const std::vector<std::string> &point_text, const std::vector<float> &points)
{
    const place design = {T_DESIGN, m.Hfe, 0, 0, 0, 0};
    const corner_stage nominal = {at_junction(m, design, fixed_at(m, design), x(T_DESIGN)), x(T_DESIGN), x(0.0f)};
    const xf P0 = power(nominal.s), Tj0 = x(T_DESIGN) + (x(m.theta) * P0) / x(1000.0f);
    put<rec::heat>(printed(x_to_f64(P0)), celsius(Tj0));
    row("nominal", digits(T_DESIGN), {nominal.s, x(T_DESIGN), P0});

    // Every corner; those at the ends, the first of equals.
    const std::vector<corner_stage> all = corners_at(m, {m.hfe[0], m.hfe[1]});
    const ends e = worst_ends(all);
    const std::size_t end[5] = {e.vc_min, e.vc_max, e.ic_min, e.ic_max, e.p_max};
    const char *names[5] = {"vc-min", "vc-max", "ic-min", "ic-max", "p-max"};
    const std::size_t per_T = all.size() / 2;  // the corners at the first ambient come first
    for (int k = 0; k < 5; k++) {
        bool before = false;
        for (int j = 0; j < k; j++)
            before = before || end[j] == end[k];
        if (before)
            continue;
        std::string which;
        for (int j = k; j < 5; j++)
            if (end[j] == end[k])
                which += (which.empty() ? "" : ",") + std::string(names[j]);
        row(which, m.T_text[end[k] < per_T ? 0 : 1], all[end[k]]);
    }
    const range r = over(nominal.s, all, e);
    const stage &lo = all[e.vc_min].s, &hi = all[e.vc_max].s;
    const xf low = x(lo.c.Vc) - x(lo.c.Vbe), high = x(hi.c.Vcc) - x(hi.c.Vc);
    put<rec::range>(printed(r.vc_low), printed(r.vc_high), fine(r.ic_low), fine(r.ic_high), printed(x_to_f64(low)),
                    printed(x_to_f64(high)));
    worst_notes(m.Hfe, m.hfe, low, high, all[e.ic_max].s.Ic, P0, all[e.p_max].P);

    // The band: each hFE point over the ambient's ends and the tolerances.
    for (std::size_t i = 0; i < points.size(); i++) {
        const std::vector<corner_stage> b = corners_at(m, {points[i]});
        const ends be = worst_ends(b);
        put<rec::band>(point_text[i], printed(b[be.vc_min].s.c.Vc), printed(b[be.vc_max].s.c.Vc), fine(b[be.ic_min].s.Ic),
                       fine(b[be.ic_max].s.Ic));
    }
}

void pairs(const model &stage_model, const std::vector<std::string> &rb, const std::vector<std::string> &rc)
{
    for (std::size_t i = 0; i < rb.size() && i < rc.size(); i++) {
        model m = stage_model;
        m.text[RB] = rb[i];
        m.text[RC] = rc[i];
        if (!number(rb[i], m.Rb) || !number(rc[i], m.Rc))
            continue;
        const place design = {T_DESIGN, m.Hfe, 0, 0, 0, 0};
        const stage nominal = at_junction(m, design, fixed_at(m, design), x(T_DESIGN));
        const std::vector<corner_stage> all = corners_at(m, {m.hfe[0], m.hfe[1]});
        const range r = over(nominal, all, worst_ends(all));
        put<rec::pair>(rb[i], rc[i], printed(nominal.c.Vc), fine(nominal.Ic), printed(r.vc_low), printed(r.vc_high), fine(r.ic_low),
                       fine(r.ic_high));
    }
}
