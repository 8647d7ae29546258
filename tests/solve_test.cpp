// The solver and its report: which lines are printed, in which order, with
// which numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "bias.h"
#include "console.h"

namespace {

const float inf = std::numeric_limits<float>::infinity();

// The report of one cycle as "name number" items, e.g. "Vc 6.30 Ic 1.21 Ib 12.13".
std::string report(circuit &c)
{
    static const struct {
        const char *label;
        const char *name;
    } labels[] = {
        {"電源電圧は", "Vcc"},   {"コレクタ電圧は", "Vc"}, {"ベース抵抗は", "Rb"},
        {"コレクタ抵抗は", "Rc"}, {"電流増幅率は", "Hfe"},  {"ﾍﾞｰｽ･ｴﾐｯﾀ電圧は", "Vbe"},
        {"コレクタ電流は", "Ic"}, {"ベース電流は", "Ib"},
    };
    std::string out;
    con_set_charset(CS_UTF8);
    con_set_sink(&out);
    solve_and_report(c);
    con_set_sink(nullptr);

    std::string items;
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t end = out.find('\n', pos);
        std::string line = out.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty())
            continue;
        std::size_t num = line.find_first_of("+-0123456789");
        std::size_t numend = line.find_first_not_of("+-0123456789.INFA", num);
        for (const auto &l : labels)
            if (line.find(l.label) != std::string::npos)
                items += std::string(items.empty() ? "" : " ") + l.name + " " +
                         line.substr(num, numend - num);
    }
    return items;
}

struct scase {
    circuit c;  // as entered: resistors in kilo-ohms, 999 marks
    const char *want;
};

const scase cases[] = {
    // the worked examples
    {{12, 999, 470, 4.7f, 100, 0.6f}, "Vc 6.30 Ic 1.21 Ib 12.13"},
    {{9, 4.5f, 999, 2.2f, 150, 0.65f}, "Rb 282.33 Ic 2.05 Ib 13.64"},
    {{12, 6, 470, 4.7f, 100, 0.6f}, "Ic 1.28 Ib 11.49"},
    {{999, 999, 470, 4.7f, 100, 0.6f}, "Vcc 1997.40 Vc 999.00 Ic 212.43 Ib 2124.26"},
    {{10, 5, 200, 1, 999, 999}, "Hfe -1.01 Vbe 999.00 Ic 5.00 Ib -4970.00"},
    {{12, 6, 999, 999, 100, 0.6f}, "Rb 89910.00 Rc 999.00 Ic 0.01 Ib 0.06"},
    {{3.625f, 1, 1000, 1, 100, 0.875f}, "Ic 2.62 Ib 0.12"},
    {{12, 0.6f, 10000, 4.7f, 100, 0.61f}, "Ic 2.43 Ib 0.00"},
    // Vcc is narrowed to 10.274999618530273 before Ic reads it; unnarrowed
    // it would print 10.28
    {{999, 4.5f, 220, 2.2f, 150, 0.65f}, "Vcc 10.27 Ic 2.62 Ib 17.50"},
    // in double precision these would print 936.98 and 39082.27
    {{12, 0.587837f, 0.001f, 4.7f, 100, 0.5869f}, "Ic 2.43 Ib 936.99"},
    {{999, 0.550259f, 0.043f, 3163, 700, 0.5495f}, "Vcc 39082.28 Ic 12.36 Ib 17.65"},
    // Each formula's precision, narrowing and grouping; the circuits come
    // from a search (HACKING.md, Source), the comments say what the wrong
    // way prints.
    // Vc in double: Rc 999.04 (Vc lands next to Vbe, and Rc divides by Vbe - Vc)
    {{38.01993f, 999, 0.1956614f, 999, 9.923864f, 0.5835478f}, "Vc 0.58 Rc 998.96 Ic 0.04 Ib 3.78"},
    // Rb in double, or printed unnarrowed: 110532.24
    {{6.000008f, 6, 999, 0.00008f, 2000, 0.4f}, "Rb 110532.25 Ic 0.10 Ib 0.05"},
    // Rc in double: Ic 10080001.00; Rc read unnarrowed: Ic 10080000.00
    {{3.0000011f, 3, 2, 999, 7000000, 0.12f}, "Rc 0.00 Ic 10079999.00 Ib 1440.00"},
    // Hfe in double, or printed unnarrowed: 37919.12
    {{137.68274f, 0.9665732f, 7.790116f, 0.04344695f, 999, 0.32010627f}, "Hfe 37919.11 Ic 3146.74 Ib 82.99"},
    // Vbe in double: Ib 110.75
    {{70.44268f, 1.7483406f, 0.08159898f, 1.5481247f, 400.63498f, 999}, "Vbe 1.74 Ic 44.37 Ib 110.76"},
    // Ic in double, or unnarrowed: 13.67 (Vcc - Vc is wider than a double)
    {{9.238902f, 0.000000004083238f, 38.59605f, 0.6756053f, 674.7115f, 0.3280171f}, "Ic 13.68 Ib -8.50"},
    // Vcc read unnarrowed by Ic: 77.18
    {{999, 5, 4, 7, 63, 0.1f}, "Vcc 545.22 Ic 77.17 Ib 1225.00"},
    // Vc read unnarrowed by Ib: 9.38
    {{3, 999, 6, 5, 50, 0.6f}, "Vc 0.66 Ic 0.47 Ib 9.37"},
    // Rb read unnarrowed by Ib: 9.38
    {{4, 1, 999, 8, 40, 0.92f}, "Rb 8.53 Ic 0.38 Ib 9.37"},
    // Rc read unnarrowed by Ic: 25.08
    {{6, 4, 8, 999, 59, 0.6f}, "Rc 0.08 Ic 25.07 Ib 425.00"},
    // Hfe read unnarrowed by Vbe: Ib 873500.00
    {{98000, 6240, 6, 6, 999, 999}, "Hfe 17.51 Vbe 999.00 Ic 15293.33 Ib 873499.94"},
    // Vbe read unnarrowed by Ib: 0.62
    {{2, 1, 9, 20, 80, 999}, "Vbe 0.99 Ic 0.05 Ib 0.63"},
    // Vc printed unnarrowed: 0.53
    {{3, 999, 9, 9, 99, 0.5f}, "Vc 0.52 Ic 0.28 Ib 2.78"},
    // Rb line divided in float, or printed unnarrowed: 64.57
    {{5, 1, 999, 9, 41, 0.3f}, "Rb 64.58 Ic 0.44 Ib 10.84"},
    // Rc line divided in float, or printed unnarrowed: 0.08
    {{4, 1, 4, 999, 200, 0.2f}, "Rc 0.07 Ic 40.00 Ib 200.00"},
    // Vbe printed unnarrowed: 5.00
    {{8, 5, 4, 30, 80, 999}, "Vbe 4.99 Ic 0.10 Ib 1.25"},
    // Ib unnarrowed: 84.37
    {{19, 6, 64, 3, 35, 0.6f}, "Ic 4.33 Ib 84.38"},
    // Ic as (Vcc - Vc) (1000 / Rc), or unnarrowed: 0.06
    {{3.4f, 0.1f, 56, 60, 82, 999}, "Vbe 0.06 Ic 0.05 Ib 0.67"},
    // Ic as ((Vcc - Vc) / Rc) 1000, or unnarrowed: 31.57
    {{85, 999, 10, 2, 15, 0.8f}, "Vc 21.85 Ic 31.58 Ib 2105.00"},
    // Regrouping a product of three floats, (Vc Rc) Hfe or (Rc Hfe) Vbe, never
    // changes a result: the product of two floats is exact in the 64-bit
    // significand, so every grouping rounds the same exact product once.
    // The Rb and Rc lines divided in double never differ: no float divided by
    // 1000 rounds otherwise through the extended format (all 2^23 significands
    // tried).
    // only an exact 999 marks; for a resistor only the entry 999
    {{12, 998, 470, 4.7f, 100, 0.6f}, "Ic -209.79 Ib 2122.13"},
    {{12, 6, 999000, 4.7f, 100, 0.6f}, "Ic 1.28 Ib 0.01"},
    {{12, 6, 999.00006f, 4.7f, 100, 0.6f}, "Ic 1.28 Ib 5.41"},
    // zero divisors give infinities, 0/0 the x87 default NaN
    {{12, 6, 0, 4.7f, 100, 0.6f}, "Ic 1.28 Ib +INF"},
    {{12, 6, 470, 0, 100, 0.6f}, "Ic +INF Ib 11.49"},
    {{999, 6, 0, 4.7f, 100, 0.6f}, "Vcc +INF Ic +INF Ib +INF"},
    {{12, 12, 470, 999, 100, 0.6f}, "Rc 0.00 Ic -NAN Ib 24.26"},
    {{999, 999, 999, 999, 999, 999},
     "Vcc 999.00 Vc 999.00 Rb -NAN Rc -NAN Hfe -NAN Vbe -NAN Ic -NAN Ib -NAN"},
    // an infinite entry reaches only the lines it enters
    {{inf, 6, 470, 4.7f, 100, 0.6f}, "Ic +INF Ib 11.49"},
};

TEST(Solve, Table)
{
    for (const scase &sc : cases) {
        circuit c = sc.c;
        EXPECT_EQ(report(c), sc.want)
            << sc.c.Vcc << " " << sc.c.Vc << " " << sc.c.Rb << " " << sc.c.Rc << " " << sc.c.Hfe
            << " " << sc.c.Vbe;
    }
}

TEST(Solve, StoresResultsInPlaceWithResistorsInOhms)
{
    circuit c = {9, 4.5f, 999, 2.2f, 150, 0.65f};
    report(c);
    EXPECT_EQ(c.in_ohms.Rb, 282333.34375f);
    EXPECT_EQ(c.in_ohms.Rc, 2200.0f);
    EXPECT_EQ(c.Rb, 999.0f);  // the entries stay as typed
    EXPECT_EQ(c.Rc, 2.2f);
    EXPECT_EQ(c.Vcc, 9.0f);

    circuit v = {999, 4.5f, 220, 2.2f, 150, 0.65f};
    report(v);
    EXPECT_EQ(static_cast<double>(v.Vcc), 10.274999618530273);
}

TEST(Solve, ZeroNumeratorOverNegativeDivisorIsNegativeZero)
{
    circuit c = {12, 12, 470, 999, 100, 0.6f};
    report(c);
    EXPECT_EQ(c.in_ohms.Rc, 0.0f);
    EXPECT_TRUE(std::signbit(c.in_ohms.Rc));
}

}  // namespace
