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
    EXPECT_EQ(c.Rb, 282333.34375f);
    EXPECT_EQ(c.Rc, 2200.0f);
    EXPECT_EQ(c.Vcc, 9.0f);

    circuit v = {999, 4.5f, 220, 2.2f, 150, 0.65f};
    report(v);
    EXPECT_EQ(static_cast<double>(v.Vcc), 10.274999618530273);
}

TEST(Solve, ZeroNumeratorOverNegativeDivisorIsNegativeZero)
{
    circuit c = {12, 12, 470, 999, 100, 0.6f};
    report(c);
    EXPECT_EQ(c.Rc, 0.0f);
    EXPECT_TRUE(std::signbit(c.Rc));
}

}  // namespace
