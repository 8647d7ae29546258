// Searches for circuits whose printed digits tell the calculator's
// arithmetic apart from a wrong one: each formula evaluated in double, a
// result read or printed unnarrowed, another grouping, the printed Rb/Rc
// division in float or double.  It prints, for each wrong way, the shortest
// circuits found (entries as typed, resistors in kilo-ohms, 999 marks) with
// the lines the program prints and the lines the wrong way prints.
//
// Random circuits almost never show a precision change, so the circuits are
// drawn from regimes where one does: integers (exact ties of the narrowing,
// products wider than 53 bits), a tiny Rc or Rb behind a large Hfe (one float
// step of Vc or Vcc becomes a visible step of Ic or Ib), wide magnitudes
// (cancellation, results whose every float step changes the second decimal).
// A wrong way that changes a stored result but no digit is tried again on
// the circuit scaled by powers of two, which keeps every rounding and makes
// the currents large; with -T the circuits are steered to results that lie
// almost exactly halfway between two floats.  The search also counts the
// floats whose printed Rb/Rc division rounds otherwise in double (none).
//
// Build (x86, where long double is the x87 format), from the top directory:
//   g++ -std=c++17 -O2 -Wall -Wextra -ffp-contract=off -pthread -Iplatform -Iarith tools/formula_search.cpp platform/render.cpp -o build/formula_search
// Usage:
//   formula_search [-t seconds] [-j threads] [-f fault] [-r regime] [-n shown] [-T]
//       search for -t seconds (default 60) on -j threads (default all cores),
//       only the wrong ways whose name contains -f, only regime -r (0-5);
//       -n circuits shown per wrong way (default 3)
//       -T: circuits near a tie of the chosen formulas' narrowing (with -f)
//   formula_search -c < circuits
//       for each line of six entries, the wrong ways that it shows
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "render.h"

static_assert(LDBL_MANT_DIG == 64, "the reference is the x87 extended format");

namespace {

typedef long double X;

enum { VCC, VC, RB, RC, HFE, VBE, IC, IB, NQ };
const char *const qname[NQ] = {"Vcc", "Vc", "Rb", "Rc", "Hfe", "Vbe", "Ic", "Ib"};

enum kind {
    RIGHT,
    IN_DOUBLE,     // the formula evaluated in double, then narrowed to float
    READ_WIDE,     // later formulas read the unnarrowed result
    PRINT_WIDE,    // the line prints the unnarrowed result
    GROUPED,       // another association (g)
    PRINT_FLOAT,   // Rb or Rc printed as stored / 1000 in float
    PRINT_DOUBLE,  // ... in double
    RESCALE_WIDE,  // 1000 x the entry read unnarrowed by every formula
};

struct fault {
    int q;
    kind k;
    int g;
    const char *name;
};

const fault faults[] = {
    {VCC, IN_DOUBLE, 0, "Vcc in double"},
    {VC, IN_DOUBLE, 0, "Vc in double"},
    {RB, IN_DOUBLE, 0, "Rb in double"},
    {RC, IN_DOUBLE, 0, "Rc in double"},
    {HFE, IN_DOUBLE, 0, "Hfe in double"},
    {VBE, IN_DOUBLE, 0, "Vbe in double"},
    {IC, IN_DOUBLE, 0, "Ic in double"},
    {IB, IN_DOUBLE, 0, "Ib in double"},
    {VCC, READ_WIDE, 0, "Vcc read unnarrowed"},
    {VC, READ_WIDE, 0, "Vc read unnarrowed"},
    {RB, READ_WIDE, 0, "Rb read unnarrowed"},
    {RC, READ_WIDE, 0, "Rc read unnarrowed"},
    {HFE, READ_WIDE, 0, "Hfe read unnarrowed"},
    {VBE, READ_WIDE, 0, "Vbe read unnarrowed"},
    {VCC, PRINT_WIDE, 0, "Vcc printed unnarrowed"},
    {VC, PRINT_WIDE, 0, "Vc printed unnarrowed"},
    {RB, PRINT_WIDE, 0, "Rb printed unnarrowed"},
    {RC, PRINT_WIDE, 0, "Rc printed unnarrowed"},
    {HFE, PRINT_WIDE, 0, "Hfe printed unnarrowed"},
    {VBE, PRINT_WIDE, 0, "Vbe printed unnarrowed"},
    {IC, PRINT_WIDE, 0, "Ic unnarrowed"},
    {IB, PRINT_WIDE, 0, "Ib unnarrowed"},
    {VCC, GROUPED, 1, "Vcc with Rc*(Hfe*Vbe)"},
    {VC, GROUPED, 1, "Vc with Rc*(Hfe*Vbe)"},
    {RB, GROUPED, 1, "Rb with Vc*(Rc*Hfe)"},
    {RB, GROUPED, 2, "Rb with Rc*(Hfe*Vbe)"},
    {VBE, GROUPED, 1, "Vbe as (n/Rc)/Hfe"},
    {IC, GROUPED, 1, "Ic as (Vcc-Vc)*(1000/Rc)"},
    {IC, GROUPED, 2, "Ic as ((Vcc-Vc)/Rc)*1000"},
    {IB, GROUPED, 1, "Ib with its divisor Rb/1000 narrowed"},
    {IB, GROUPED, 2, "Ib as (((Vc-Vbe)*1000)*1000)/Rb"},
    {IB, GROUPED, 3, "Ib as ((Vc-Vbe)*1000)*(1000/Rb)"},
    {RB, PRINT_FLOAT, 0, "Rb line divided in float"},
    {RC, PRINT_FLOAT, 0, "Rc line divided in float"},
    {RB, PRINT_DOUBLE, 0, "Rb line divided in double"},
    {RC, PRINT_DOUBLE, 0, "Rc line divided in double"},
    {RB, RESCALE_WIDE, 0, "Rb rescaled unnarrowed"},
    {RC, RESCALE_WIDE, 0, "Rc rescaled unnarrowed"},
};
const int nfaults = sizeof faults / sizeof faults[0];
const fault right = {-1, RIGHT, 0, "right"};

// The formulas as the calculator has them (g == 0), and their regroupings.
template <class T>
T formula(int q, const T *v, int g)
{
    const T Vcc = v[VCC], Vc = v[VC], Rb = v[RB], Rc = v[RC], Hfe = v[HFE], Vbe = v[VBE];
    const T k = 1000;
    switch (q) {
    case VCC:
        return ((((Rc * Hfe) + Rb) * Vc) - (g == 1 ? Rc * (Hfe * Vbe) : (Rc * Hfe) * Vbe)) / Rb;
    case VC:
        return ((Vcc * Rb) + (g == 1 ? Rc * (Hfe * Vbe) : (Rc * Hfe) * Vbe)) / ((Rc * Hfe) + Rb);
    case RB:
        return ((g == 1 ? Vc * (Rc * Hfe) : (Vc * Rc) * Hfe) - (g == 2 ? Rc * (Hfe * Vbe) : (Rc * Hfe) * Vbe)) /
               (Vcc - Vc);
    case RC:
        return ((Vc * Rb) - (Vcc * Rb)) / ((Hfe * Vbe) - (Vc * Hfe));
    case HFE:
        return ((Vc * Rb) - (Vcc * Rb)) / ((Rc * Vbe) - (Vc * Rc));
    case VBE: {
        const T n = (((Rc * Hfe) + Rb) * Vc) - (Vcc * Rb);
        return g == 1 ? (n / Rc) / Hfe : n / (Rc * Hfe);
    }
    case IC:
        return g == 1 ? (Vcc - Vc) * (k / Rc) : g == 2 ? ((Vcc - Vc) / Rc) * k : ((Vcc - Vc) * k) / Rc;
    default:
        return g == 1 ? ((Vc - Vbe) * k) / T(static_cast<float>(Rb / k))
             : g == 2 ? (((Vc - Vbe) * k) * k) / Rb
             : g == 3 ? ((Vc - Vbe) * k) * (k / Rb)
                      : ((Vc - Vbe) * k) / (Rb / k);
    }
}

struct report {
    unsigned shown;  // bit q: the line of q is printed
    float stored[NQ];
    double arg[NQ];
};

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One cycle of the solver, the wrong way f.  With ref (the right report of
// the same circuit) it returns false as soon as the result can no longer
// differ from ref.
bool run(const float *in, const fault &f, const report *ref, report &o)
{
    const float marker[6] = {999.0f, 999.0f, 999000.0f, 999000.0f, 999.0f, 999.0f};
    float c[6];
    X wide[6];
    bool is_wide[6] = {};
    std::memcpy(c, in, sizeof c);
    for (int q : {RB, RC}) {
        const X r = X{1000.0f} * X{c[q]};
        c[q] = static_cast<float>(r);
        if (f.k == RESCALE_WIDE && f.q == q) {
            wide[q] = r;
            is_wide[q] = true;
        }
    }
    o.shown = 0;
    bool reached = f.k == RESCALE_WIDE;
    for (int q = 0; q < NQ; q++) {
        if (q < 6 && c[q] != marker[q])
            continue;
        const bool mine = f.q == q;
        reached = reached || mine;
        X w[6];
        for (int i = 0; i < 6; i++)
            w[i] = is_wide[i] ? wide[i] : X{c[i]};
        X r;
        if (mine && f.k == IN_DOUBLE) {
            double d[6];
            for (int i = 0; i < 6; i++)
                d[i] = static_cast<double>(w[i]);
            r = formula<double>(q, d, 0);
        } else {
            r = formula<X>(q, w, mine && f.k == GROUPED ? f.g : 0);
        }
        const float s = static_cast<float>(r);
        o.stored[q] = s;
        if (ref != nullptr && mine && (f.k == IN_DOUBLE || f.k == GROUPED) && same_bits(s, ref->stored[q]))
            return false;
        if (q < 6) {
            c[q] = s;
            is_wide[q] = false;
        }
        if (mine && f.k == READ_WIDE) {
            wide[q] = r;
            is_wide[q] = true;
        }
        const X v = mine && f.k == PRINT_WIDE ? r : X{s};
        double a;
        if (q == RB || q == RC)
            a = mine && f.k == PRINT_FLOAT    ? static_cast<double>(s / 1000.0f)
              : mine && f.k == PRINT_DOUBLE ? static_cast<double>(s) / 1000.0
                                             : static_cast<double>(v / X{1000.0f});
        else
            a = static_cast<double>(v);
        o.arg[q] = a;
        o.shown |= 1u << q;
        if (ref != nullptr && mine && (f.k == PRINT_WIDE || f.k == PRINT_FLOAT || f.k == PRINT_DOUBLE) &&
            q != IC && q != IB && same_bits(a, ref->arg[q]))
            return false;
    }
    return reached || ref == nullptr;
}

std::string lines(const report &r)
{
    std::string s;
    for (int q = 0; q < NQ; q++)
        if ((r.shown & 1u << q) != 0) {
            char buf[RENDER2_MAX];
            std::size_t n = render2(r.arg[q], buf);
            s += std::string(s.empty() ? "" : " ") + qname[q] + " " + std::string(buf, n);
        }
    return s;
}

bool differ(const report &a, const report &b)
{
    if (a.shown != b.shown)
        return true;
    for (int q = 0; q < NQ; q++)
        if ((a.shown & 1u << q) != 0 && !same_bits(a.arg[q], b.arg[q])) {
            char x[RENDER2_MAX], y[RENDER2_MAX];
            std::size_t n = render2(a.arg[q], x), m = render2(b.arg[q], y);
            if (n != m || std::memcmp(x, y, n) != 0)
                return true;
        }
    return false;
}

// An entry as typed: m x 10^e, or a float typed as its shortest decimal.
struct entry {
    std::uint64_t m;
    int e;
    float f;
    bool is_float;
};

X pow10x(int k)
{
    X p = 1;
    for (int i = 0; i < k; i++)
        p *= 10;
    return p;
}

// As the program's "%f" converts it: the decimal rounded once to the
// extended format, then to float.
float value(entry d)
{
    if (d.is_float)
        return d.f;
    X v = d.e >= 0 ? X(d.m) * pow10x(d.e) : X(d.m) / pow10x(-d.e);
    return static_cast<float>(v);
}

entry decimal(std::uint64_t m, int e) { return {m, e, 0, false}; }

// The shortest decimal that the program converts to f.
entry shortest(float f)
{
    for (int p = 1; p <= 17; p++) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(f));
        std::uint64_t m = 0;
        for (const char *c = buf; *c != 'e'; c++)
            if (*c >= '0' && *c <= '9')
                m = m * 10 + static_cast<std::uint64_t>(*c - '0');
        entry d = decimal(m, std::atoi(std::strchr(buf, 'e') + 1) - (p - 1));
        if (same_bits(value(d), f))
            return d;
    }
    return decimal(0, 0);
}

std::string text(entry d)
{
    if (d.is_float)
        d = shortest(d.f);
    std::string s = std::to_string(d.m);
    if (d.e >= 0)
        return s + std::string(static_cast<std::size_t>(d.e), '0');
    std::size_t point = static_cast<std::size_t>(-d.e);
    if (s.size() <= point)
        s = std::string(point - s.size() + 1, '0') + s;
    s.insert(s.size() - point, ".");
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

struct circuit {
    entry in[6];
};

std::string text(const circuit &c)
{
    std::string s;
    for (int i = 0; i < 6; i++)
        s += (i > 0 ? " " : "") + text(c.in[i]);
    return s;
}

typedef std::mt19937_64 rng_t;

std::uint64_t below(rng_t &rng, std::uint64_t n) { return rng() % n; }

// A decimal of 1 to digits significant digits in [10^lo, 10^(hi+1)).
entry dec(rng_t &rng, int lo, int hi, int digits)
{
    int d = 1 + static_cast<int>(below(rng, static_cast<std::uint64_t>(digits)));
    std::uint64_t first = 1;
    for (int i = 1; i < d; i++)
        first *= 10;
    std::uint64_t m = first + below(rng, 9 * first);
    int mag = lo + static_cast<int>(below(rng, static_cast<std::uint64_t>(hi - lo + 1)));
    return decimal(m, mag - (d - 1));
}

entry sum(entry a, entry b)
{
    int e = a.e < b.e ? a.e : b.e;
    std::uint64_t m = a.m * static_cast<std::uint64_t>(pow10x(a.e - e)) + b.m * static_cast<std::uint64_t>(pow10x(b.e - e));
    while (m % 10 == 0 && m != 0) {
        m /= 10;
        e++;
    }
    return decimal(m, e);
}

// An integer of 1 to bits bits, scaled by 10^e.
entry integer(rng_t &rng, int bits, int e)
{
    int b = 1 + static_cast<int>(below(rng, static_cast<std::uint64_t>(bits)));
    std::uint64_t m = (std::uint64_t{1} << (b - 1)) | below(rng, std::uint64_t{1} << (b - 1));
    return decimal(m, e);
}

// A float of any significand, 2^lo to 2^hi.
entry any(rng_t &rng, int lo, int hi)
{
    const std::uint64_t r = rng();
    const float sig = 1.0f + static_cast<float>(r >> 41) * 0x1p-23f;
    return {0, 0, std::ldexp(sig, lo + static_cast<int>((r & 0xffff) % static_cast<unsigned>(hi - lo + 1))), true};
}

// The printed Rb/Rc quotient by 1000 rounded once to double against
// rounded through the extended format: the number of float significands
// (the exponent only shifts the bits) for which the two differ.
long twice_rounded_quotients()
{
    long n = 0;
    for (std::uint32_t m = 1u << 23; m < (1u << 24); m++) {
        const float R = static_cast<float>(m);
        if (static_cast<double>(X{R} / X{1000.0f}) != static_cast<double>(R) / 1000.0)
            n++;
    }
    return n;
}

const int nregimes = 6;

circuit draw(rng_t &rng, int regime, int must_mark, int also_mark, bool marks = true)
{
    circuit c;
    entry *v = c.in;
    switch (regime) {
    case 0:  // ordinary circuits
        v[VCC] = dec(rng, 0, 1, 3);
        v[VC] = dec(rng, -1, 1, 3);
        v[RB] = dec(rng, 0, 2, 3);
        v[RC] = dec(rng, -1, 1, 2);
        v[HFE] = dec(rng, 1, 2, 3);
        v[VBE] = dec(rng, -1, -1, 3);
        break;
    case 1:  // any magnitudes
        for (int i = 0; i < 6; i++)
            v[i] = dec(rng, -4, 6, 5);
        break;
    case 2:  // Vc just above Vbe, a tiny Rb: Ib magnifies Vc's last bits
        v[VBE] = dec(rng, -1, -1, 4);
        v[VC] = sum(v[VBE], dec(rng, -6, -3, 2));
        v[RB] = dec(rng, -7, -2, 2);
        v[RC] = dec(rng, -1, 3, 2);
        v[HFE] = dec(rng, 1, 4, 3);
        v[VCC] = dec(rng, 0, 2, 3);
        break;
    case 3:  // Vcc just above Vc, a tiny Rc, a large Hfe: Ic magnifies
        v[VC] = dec(rng, 0, 1, 3);
        v[VCC] = sum(v[VC], dec(rng, -6, -2, 2));
        v[RB] = dec(rng, 0, 3, 3);
        v[RC] = dec(rng, -7, -2, 2);
        v[HFE] = dec(rng, 2, 8, 3);
        v[VBE] = dec(rng, -1, -1, 3);
        break;
    case 4:  // integers, resistors in whole ohms: exact results and ties
        for (int i : {VCC, VC, HFE, VBE})
            v[i] = integer(rng, 24, 0);
        for (int i : {RB, RC})
            v[i] = integer(rng, 24, -3);
        break;
    default:  // any floats of ordinary circuits; scaled afterwards to show
        v[VCC] = any(rng, 0, 6);
        v[VC] = any(rng, -3, 6);
        v[RB] = any(rng, -3, 10);
        v[RC] = any(rng, -3, 7);
        v[HFE] = any(rng, 3, 10);
        v[VBE] = any(rng, -2, -1);
        break;
    }
    if (!marks)
        return c;
    // one mark mostly, sometimes none or two or three
    int r = static_cast<int>(below(rng, 20));
    int n = r == 0 ? 0 : r < 14 ? 1 : r < 19 ? 2 : 3;
    for (int i = 0; i < n; i++)
        v[below(rng, 6)] = decimal(999, 0);
    if (must_mark >= 0 && must_mark < 6 && below(rng, 5) != 0)
        v[must_mark] = decimal(999, 0);
    if (also_mark >= 0 && below(rng, 2) != 0)
        v[also_mark] = decimal(999, 0);
    return c;
}

bool usable(const circuit &c, float *in);

// Shorter is better; a circuit whose lines are all finite and not negative
// comes before any other.
int score(const circuit &c)
{
    float in[6];
    usable(c, in);
    report r;
    run(in, right, nullptr, r);
    bool odd = false;
    for (int q = 0; q < NQ; q++)
        if ((r.shown & 1u << q) != 0 && !(r.arg[q] >= 0 && r.arg[q] < 1e30))
            odd = true;
    return static_cast<int>(text(c).size()) + (odd ? 1000 : 0);
}

struct hit {
    circuit c;
    int score;
};

struct finds {
    long count = 0;
    std::vector<hit> best;  // shortest first
};

void keep(finds &f, const circuit &c, std::size_t shown)
{
    f.count++;
    int s = score(c);
    if (f.best.size() >= shown && s >= f.best.back().score)
        return;
    for (const hit &h : f.best)
        if (text(h.c) == text(c))
            return;
    std::size_t i = f.best.size();
    f.best.push_back({c, s});
    while (i > 0 && f.best[i - 1].score > s) {
        std::swap(f.best[i - 1], f.best[i]);
        i--;
    }
    if (f.best.size() > shown)
        f.best.pop_back();
}

bool usable(const circuit &c, float *in)
{
    for (int i = 0; i < 6; i++) {
        in[i] = value(c.in[i]);
        if (!std::isfinite(in[i]))
            return false;
    }
    return in[HFE] > 0 && in[VBE] > 0;  // the dialogue refuses the rest
}

// A wrong way that changed a stored result but no printed digit: the
// circuit scaled by powers of two, which leave the formulas' roundings as
// they are (each formula is homogeneous in the voltages and in the
// resistors, and Rc and Hfe enter mostly as their product), may show it in
// larger currents or resistor results.
bool magnify(const circuit &c, const fault &f, circuit &out)
{
    static const struct {
        int q[3];
        int sign[3];
    } families[] = {
        {{RB, RC, -1}, {-1, -1, 0}},
        {{RC, HFE, -1}, {-1, 1, 0}},
        {{VCC, VC, VBE}, {1, 1, 1}},
        {{RB, -1, -1}, {1, 0, 0}},
        {{RC, -1, -1}, {1, 0, 0}},
    };
    for (int a = 1; a <= 40; a++)
        for (int s : {a, -a})
            for (const auto &fam : families) {
                circuit d = c;
                for (int j = 0; j < 3; j++) {
                    int q = fam.q[j];
                    if (q < 0 || (!d.in[q].is_float && d.in[q].m == 999 && d.in[q].e == 0))
                        continue;
                    float v = std::ldexp(value(d.in[q]), s * fam.sign[j]);
                    d.in[q] = {0, 0, v, true};
                }
                float in[6];
                if (!usable(d, in))
                    continue;
                bool tiny = false;
                for (float v : in)
                    tiny = tiny || (v != 0 && std::fabs(v) < 1e-30f) || std::fabs(v) > 1e30f;
                if (tiny)
                    continue;
                report want, got;
                run(in, right, nullptr, want);
                if (run(in, f, &want, got) && differ(want, got)) {
                    out = d;
                    return true;
                }
            }
    return false;
}

// Near ties: a circuit whose formula q lands within 2^-31 of a float's
// step of the halfway point between two floats, where a rounding error of
// 2^-53 (double) may carry it across while one of 2^-64 does not.  The
// formula is linear in its operands x and y (together); stepping them by
// their own float steps moves the result by fixed fractions a and b of the
// result's float step, so the pair (j, k) that brings t0 + j a + k b nearest
// to a half is found among 2^32 by sorting 2^18 of them.  Rb, Rc, Hfe and
// Vbe are linear in one operand only (the others multiply each other), and
// 2^20 steps of it come within about 2^-20.  Resistor entries would not do:
// their rescaling rounds.
const int linear[NQ][2] = {{VC, VBE},  {VCC, VBE},  {VBE, -1}, {VCC, -1},
                           {VCC, -1},  {VCC, -1},   {VCC, VC}, {VC, VBE}};

// The result of formula q for the circuit in (no other mark solved
// first): the step in of q's operands as run() sees them.
X alone(const float *in, int q)
{
    X w[6];
    for (int i = 0; i < 6; i++)
        w[i] = X{in[i]};
    for (int i : {RB, RC})
        w[i] = X{static_cast<float>(X{1000.0f} * w[i])};
    return formula<X>(q, w, 0);
}

bool near_tie(rng_t &rng, int q, circuit &out)
{
    if (q < 0)
        return false;
    const int x = linear[q][0], y = linear[q][1];
    const int J = y < 0 ? 1 << 20 : 1 << 18, K = y < 0 ? 1 : 1 << 14;
    circuit c = draw(rng, 5, -1, -1, false);
    if (q == RC || q == HFE) {
        // their products are exact in double: only a difference of
        // operands 2^6 apart rounds there
        c.in[VCC] = any(rng, 5, 8);
        c.in[VC] = any(rng, -1, 0);
        c.in[VBE] = any(rng, -2, -1);
    }
    if (q == IC)  // likewise Vcc - Vc, unless Vc is a millionth of Vcc
        c.in[VC].f = std::ldexp(c.in[VC].f, -20 - static_cast<int>(below(rng, 20)));
    for (int i = 0; i < 6; i++)
        if (!c.in[i].is_float)
            c.in[i] = {0, 0, value(c.in[i]), true};
    if (q < 6)
        c.in[q] = decimal(999, 0);
    int later = q + 1 + static_cast<int>(below(rng, 24));
    if (later < 6 && later != x && later != y)
        c.in[later] = decimal(999, 0);
    // x and y low in their binades, so that the steps stay inside them
    for (int i : {x, y}) {
        if (i < 0)
            continue;
        int e;
        float m = std::frexp(c.in[i].f, &e);
        c.in[i].f = std::ldexp(0.5f + (m - 0.5f) / 4, e);
    }
    float in[6];
    if (!usable(c, in))
        return false;
    const float ux = std::nextafter(in[x], INFINITY) - in[x];
    const float uy = y < 0 ? 0 : std::nextafter(in[y], INFINITY) - in[y];
    const X r0 = alone(in, q);
    if (!(std::fabs(r0) > 1e-30L && std::fabs(r0) < 1e30L))
        return false;
    int e;
    std::frexp(static_cast<float>(r0), &e);
    const X U = std::ldexp(X{1}, e - 24);  // the float step at r0
    float moved[6];
    std::memcpy(moved, in, sizeof moved);
    moved[x] = in[x] + static_cast<float>(J) * ux;
    const X a = (alone(moved, q) - r0) / U / J;
    X b = 0;
    if (y >= 0) {
        std::memcpy(moved, in, sizeof moved);
        moved[y] = in[y] + static_cast<float>(K) * uy;
        b = (alone(moved, q) - r0) / U / K;
    }
    auto frac = [](X v) { return v - std::floor(v); };
    const X t0 = frac(r0 / U);
    std::vector<std::pair<X, int>> steps(J);
    for (int j = 0; j < J; j++)
        steps[static_cast<std::size_t>(j)] = {frac(j * a), j};
    std::sort(steps.begin(), steps.end());
    X best = 1;
    int bj = 0, bk = 0;
    for (int k = 0; k < K; k++) {
        const X want = frac(X{0.5L} - t0 - k * b);
        auto it = std::lower_bound(steps.begin(), steps.end(), std::make_pair(want, -1));
        for (auto jt : {it, it == steps.begin() ? steps.end() - 1 : it - 1}) {
            if (jt == steps.end())
                jt = steps.begin();
            X d = std::fabs(jt->first - want);
            d = d > 0.5L ? 1 - d : d;
            if (d < best) {
                best = d;
                bj = jt->second;
                bk = k;
            }
        }
    }
    if (best > (y < 0 ? 0x1p-18L : 0x1p-31L))
        return false;
    out = c;
    out.in[x].f = in[x] + static_cast<float>(bj) * ux;
    if (y >= 0)
        out.in[y].f = in[y] + static_cast<float>(bk) * uy;
    return true;
}

int check()
{
    char line[512];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        float in[6];
        if (std::sscanf(line, "%f %f %f %f %f %f", &in[0], &in[1], &in[2], &in[3], &in[4], &in[5]) != 6)
            continue;
        // entries converted as the program does
        char *p = line;
        for (float &v : in)
            v = static_cast<float>(std::strtold(p, &p));
        report want, got;
        run(in, right, nullptr, want);
        std::printf("%s  %s\n", std::strtok(line, "\n"), lines(want).c_str());
        for (const fault &f : faults) {
            run(in, f, nullptr, got);
            if (differ(want, got))
                std::printf("    %-40s %s\n", f.name, lines(got).c_str());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    double seconds = 60;
    unsigned threads = std::thread::hardware_concurrency();
    const char *only = "";
    int regime = -1;
    bool ties = false;
    std::size_t shown = 3;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "-c")
            return check();
        if (a == "-T") {
            ties = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "usage: formula_search [-t seconds] [-j threads] [-f fault] [-r regime] [-n shown] [-T] | -c\n");
            return 2;
        }
        const char *v = argv[++i];
        if (a == "-t")
            seconds = std::atof(v);
        else if (a == "-j")
            threads = static_cast<unsigned>(std::atoi(v));
        else if (a == "-f")
            only = v;
        else if (a == "-r")
            regime = std::atoi(v);
        else if (a == "-n")
            shown = static_cast<std::size_t>(std::atol(v));
    }
    if (threads == 0)
        threads = 1;

    std::vector<int> chosen;
    for (int i = 0; i < nfaults; i++)
        if (std::strstr(faults[i].name, only) != nullptr)
            chosen.push_back(i);
    // With some wrong ways chosen, circuits mark their formulas (and Vbe
    // after Hfe, its only later reader) more often.
    const bool steer = !chosen.empty() && *only != '\0';

    std::printf("floats whose quotient by 1000 rounds otherwise in double: %ld\n", twice_rounded_quotients());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::vector<finds>> found(threads, std::vector<finds>(nfaults));
    std::vector<long> tried(threads);
    std::vector<std::vector<int>> magnified(threads, std::vector<int>(nfaults));
    std::vector<std::vector<long>> flips(threads, std::vector<long>(nfaults));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; t++)
        pool.emplace_back([&, t] {
            rng_t rng(0x5eed0000u + t);
            long n = 0;
            while ((n & 4095) != 0 || std::chrono::steady_clock::now() < end) {
                n++;
                int r = regime >= 0 ? regime : static_cast<int>(below(rng, nregimes));
                int must = steer ? faults[chosen[below(rng, chosen.size())]].q : -1;
                circuit c;
                if (ties) {
                    n = (n + 4095) & ~4095L;  // a tie takes long: look at the clock each time
                    if (!near_tie(rng, must, c))
                        continue;
                } else {
                    c = draw(rng, r, must, must == HFE ? VBE : -1);
                }
                float in[6];
                if (!usable(c, in))
                    continue;
                report want, got;
                run(in, right, nullptr, want);
                for (int i : chosen) {
                    const fault &f = faults[i];
                    if (!run(in, f, &want, got))
                        continue;
                    circuit m;
                    if (f.k == IN_DOUBLE || f.k == GROUPED)
                        flips[t][i]++;
                    if (differ(want, got))
                        keep(found[t][i], c, shown);
                    else if ((f.k == IN_DOUBLE || f.k == GROUPED) && magnified[t][i] < 2000) {
                        magnified[t][i]++;
                        if (magnify(c, f, m))
                            keep(found[t][i], m, shown);
                    }
                }
            }
            tried[t] = n;
        });
    for (std::thread &th : pool)
        th.join();

    long total = 0;
    for (long n : tried)
        total += n;
    std::printf("%ld circuits\n", total);
    for (int i : chosen) {
        finds all;
        long count = 0, changed = 0;
        for (unsigned t = 0; t < threads; t++) {
            count += found[t][i].count;
            changed += flips[t][i];
            for (const hit &h : found[t][i].best)
                keep(all, h.c, shown);
        }
        all.count = count;
        std::printf("%s: %ld shown", faults[i].name, all.count);
        if (faults[i].k == IN_DOUBLE || faults[i].k == GROUPED)
            std::printf(", %ld stored results changed", changed);
        std::printf("\n");
        for (const hit &h : all.best) {
            float in[6];
            usable(h.c, in);
            report want, got;
            run(in, right, nullptr, want);
            run(in, faults[i], nullptr, got);
            std::printf("    %-40s %s\n    %-40s %s\n", text(h.c).c_str(), lines(want).c_str(), "", lines(got).c_str());
        }
    }
    return 0;
}
