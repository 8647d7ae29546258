// The worst case: the stage over a temperature range, the spread of hFE
// and the resistors' tolerance.  Each corner is a cycle of the program's,
// its entries worked out in the extended format and given as digits that
// the program reads back; its Vc solved.
#include <cmath>
#include <string>
#include <vector>

#include "design-records.h"
#include "design-worst.h"

// The design point's temperature, and 0 °C in kelvin.
constexpr float T_DESIGN = 25.0f, T_ZERO = 273.15f;

static xf x(float v) { return x_widen(v); }

xf hfe_at(float h25, float T, float xtb)
{
    const xf ratio = (x(T) + x(T_ZERO)) / (x(T_DESIGN) + x(T_ZERO));
    // The power alone in double: the extended format here has no logarithm,
    // and double's digits are far past the five given to the program.
    return x(h25) * x_widen(std::pow(x_to_f64(ratio), static_cast<double>(xtb)));
}

xf vbe_at(float vbe25, float T, float drift)
{
    return x(vbe25) + (x(drift) / x(1000.0f)) * (x(T) - x(T_DESIGN));
}

xf toleranced(float r, int end, float tol)
{
    const xf off = x(tol) / x(100.0f), one = x(1.0f);
    return end == 0 ? x(r) : x(r) * (end > 0 ? one + off : one - off);
}

stage corner(const model &m, const place &p)
{
    std::string text[6];
    for (int q = 0; q < 6; q++)
        text[q] = m.text[q];
    if (p.rb != 0)
        text[RB] = entry(toleranced(m.Rb, p.rb, m.tol));
    if (p.rc != 0)
        text[RC] = entry(toleranced(m.Rc, p.rc, m.tol));
    if (p.T != T_DESIGN || p.h25 != m.Hfe) {
        text[HFE] = entry(hfe_at(p.h25, p.T, m.xtb));
        text[VBE] = entry(vbe_at(m.Vbe, p.T, m.drift));
    }
    stage s = {};
    read_stage(text, s);  // digits, or +INF and the like: each reads as a number
    return s;
}

ends worst_ends(const std::vector<stage> &all)
{
    ends e = {0, 0, 0, 0};
    for (std::size_t i = 1; i < all.size(); i++) {
        if (all[i].c.Vc < all[e.vc_min].c.Vc)
            e.vc_min = i;
        if (all[i].c.Vc > all[e.vc_max].c.Vc)
            e.vc_max = i;
        if (all[i].Ic < all[e.ic_min].Ic)
            e.ic_min = i;
        if (all[i].Ic > all[e.ic_max].Ic)
            e.ic_max = i;
    }
    return e;
}

// The solved values: Vc, the stored currents.
static void row(const std::string &which, const std::string &T, const stage &s)
{
    put<rec::corner>(which, T, s.text[HFE], s.text[VBE], s.text[RB], s.text[RC], two(s.c.Vc), fine(s.Ic), fine(s.Ib));
}

void worst(const model &m, const std::string (&T_text)[2], const float (&T)[2], const float (&hfe)[2],
           const std::vector<std::string> &point_text, const std::vector<float> &points)
{
    const stage nominal = corner(m, {T_DESIGN, m.Hfe, 0, 0});
    row("nominal", digits(T_DESIGN), nominal);

    // Every corner; those at the ends of Vc and Ic, the first of equals.
    std::vector<stage> all;
    std::vector<int> temp;
    for (int t = 0; t < 2; t++)
        for (float h : hfe)
            for (int rb : {-1, 1})
                for (int rc : {-1, 1}) {
                    all.push_back(corner(m, {T[t], h, rb, rc}));
                    temp.push_back(t);
                }
    const ends e = worst_ends(all);
    const std::size_t end[4] = {e.vc_min, e.vc_max, e.ic_min, e.ic_max};
    const char *names[4] = {"vc-min", "vc-max", "ic-min", "ic-max"};
    for (int k = 0; k < 4; k++) {
        bool before = false;
        for (int j = 0; j < k; j++)
            before = before || end[j] == end[k];
        if (before)
            continue;
        std::string which;
        for (int j = k; j < 4; j++)
            if (end[j] == end[k])
                which += (which.empty() ? "" : ",") + std::string(names[j]);
        row(which, T_text[temp[end[k]]], all[end[k]]);
    }
    const stage &lo = all[e.vc_min], &hi = all[e.vc_max];
    const xf low = x(lo.c.Vc) - x(lo.c.Vbe), high = x(hi.c.Vcc) - x(hi.c.Vc);
    put<rec::range>(two(lo.c.Vc), two(hi.c.Vc), fine(all[e.ic_min].Ic), fine(all[e.ic_max].Ic), two(x_to_f64(low)),
                    two(x_to_f64(high)));
    corner_note(low, high);

    // The band: each hFE point over the temperature ends and the tolerance.
    for (std::size_t i = 0; i < points.size(); i++) {
        std::vector<stage> b;
        for (float t : T)
            for (int rb : {-1, 1})
                for (int rc : {-1, 1})
                    b.push_back(corner(m, {t, points[i], rb, rc}));
        const ends be = worst_ends(b);
        put<rec::band>(point_text[i], two(b[be.vc_min].c.Vc), two(b[be.vc_max].c.Vc), fine(b[be.ic_min].Ic),
                       fine(b[be.ic_max].Ic));
    }
}
