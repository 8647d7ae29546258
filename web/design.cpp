// The solver of the page's design section (design-solver.js): the
// program's own dialogue and solver, run over text that the page hands it,
// with no window and nothing to wait for.  Its device (conio.h) is a buffer
// in memory: the input the page wrote there, the output kept in a string.
// What the section says about a stage is written here, once: each note's
// kind, its threshold and its text, and every figure worked out beside the
// program's own (the sensitivities, the stage over temperature and
// tolerance, the collector resistor for a current wanted), each in the
// program's extended arithmetic, narrowed to a float where the program
// would store it.
//
// Promises (the functions that design-solver.js calls):
//  - design_buffer() is where the page writes its input, at most
//    design_buffer_size() bytes; design_output() and design_output_length()
//    are what the last call wrote.
//  - design_run(n): the dialogue with those n bytes as its whole input, as
//    a batch piped to the program: the same bytes out (Shift_JIS).
//  - design_row(n): the n bytes are six cells, one a line.  The output is
//    the dialogue's over them (as design_run), a NUL, then the stage's
//    report in UTF-8, a line each, fields split by tabs:
//      cell C        for each cell, what the program stores for it: none (no
//                    number), nan, neg, zero or pos
//      Ic I / Ib I   the stored currents (mA, µA) by fine() below
//      sens S 10S G 10G   S = Rb / (Rb + hFE Rc), the share of a change in
//                    hFE that reaches Ic; G = hFE / (Rb + hFE Rc), mA of Ic
//                    per V that Vbe falls; 10 G, µA per 10 mV
//      note KIND SHORT JA EN   each note on the stage, in that order
//      alone         more than one 999: nothing is to be drawn from values
//                    that were markers
//    Answers -1 (no report) when a cell is not a number; the page reads the
//    report only for a row that the dialogue took whole.
//  - design_worst(n): the lines are the design point's Vcc, Rb, Rc, hFE,
//    Vbe (Vc solved), then hFE min and max (at 25 °C), T min and max (°C),
//    the resistors' tolerance (%), Vbe's drift (mV/K), XTB, then any number
//    of hFE points.  Answers -1 when a line is not a number, else writes
//      row WHICH T hFE Vbe Rb Rc Vc Ic Ib   the nominal stage (WHICH
//                    "nominal"), then each corner that gives the lowest or
//                    highest Vc or Ic (WHICH of vc-min, vc-max, ic-min,
//                    ic-max, joined by commas); the entries as digits that
//                    the program reads back as the very floats used
//      range VCLO VCHI ICLO ICHI VC-VBE VCC-VC   over the corners, the last
//                    two at the lowest and the highest Vc
//      band hFE VCLO VCHI ICLO ICHI   for each hFE point, over the
//                    temperature ends and the tolerance
//      note ...      a corner left no room to swing
//  - design_target(n): the lines are Vcc, Vc and the collector current
//    wanted, Ic (mA).  Rc = (Vcc - Vc) / Ic, in kilo-ohms; the output is
//    "Rc DIGITS SHOWN", the digits the program reads back as it, and it in
//    the program's two decimals.  Answers 1, 0 when Rc is not finite and
//    above zero, -1 when a line is not a number.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bias.h"
#include "conio.h"
#include "console.h"
#include "render.h"
#include "scan.h"
#include "xfloat.h"

namespace {

enum { DESIGN_IN = 1 << 16 };
unsigned char in[DESIGN_IN];
std::size_t inlen = 0;
const unsigned char *src = in;  // what the device reads: the buffer, or one text
std::size_t srclen = 0, srcpos = 0;
std::string out;

// The thresholds of the notes.  Entries and stored values are compared as
// floats; the resistors are held in ohms.
constexpr float MARKER = 999.0f;
constexpr float VBE_LOW = 0.4f, VBE_HIGH = 0.9f;  // a silicon junction's Vbe, V
constexpr float RC_OHMS = 1000.0f;                // kilo-ohms: an Rc typed from this up was ohms
constexpr float RB_OHMS = 100000.0f;              // kilo-ohms: likewise Rb
constexpr float R_LOW = 10.0f, R_HIGH = 1e7f;     // ohms: the resistors a real stage uses
constexpr float IC_HIGH = 100.0f;                 // mA: above it, no small-signal stage
constexpr float VCC_HIGH = 500.0f;                // V: above it, millivolts typed
constexpr float HFE_LOW = 10.0f;                  // a solved hFE below it is no transistor's
constexpr float SWING = 0.3f;                     // V: Vc this close to Vbe or Vcc cannot swing

// The temperature of the design point, and 0 °C in kelvin.
constexpr float T_DESIGN = 25.0f, T_ZERO = 273.15f;

const char *const SYMBOL[6] = {"Vcc", "Vc", "Rb", "Rc", "hFE", "Vbe"};
const char *const UNIT_JA[6] = {" V", " V", " KΩ", " KΩ", "", " V"};
const char *const UNIT_EN[6] = {" V", " V", " kΩ", " kΩ", "", " V"};
enum { VCC, VC, RB, RC, HFE, VBE };

xf x(float v) { return x_widen(v); }
const xf kilo = x(1000.0f);

// The device's input: the buffer, or one text to read a number from.
void from(const unsigned char *p, std::size_t n)
{
    src = p;
    srclen = n;
    srcpos = 0;
    con_set_input(0);
}

void feed(std::size_t n)
{
    inlen = n < sizeof in ? n : sizeof in;  // the page writes no more
    out.clear();
    con_set_sink(&out);
    con_set_charset(CS_SJIS);
    from(in, inlen);
}

// The buffer's lines, without their line ends.
std::vector<std::string> lines()
{
    std::vector<std::string> v;
    std::size_t at = 0;
    while (at < inlen) {
        const unsigned char *nl = static_cast<const unsigned char *>(std::memchr(in + at, '\n', inlen - at));
        const std::size_t end = nl ? static_cast<std::size_t>(nl - in) : inlen;
        v.emplace_back(reinterpret_cast<const char *>(in + at), end - at);
        at = end + 1;
    }
    return v;
}

// A text read as the program reads an entry.
bool number(const std::string &t, float &v)
{
    static std::string line;
    line = t + '\n';
    from(reinterpret_cast<const unsigned char *>(line.data()), line.size());
    return con_scanf("%f", &v) == 1;
}

bool numbers(const std::vector<std::string> &l, std::size_t n, float *v)
{
    if (l.size() < n)
        return false;
    for (std::size_t i = 0; i < n; i++)
        if (!number(l[i], v[i]))
            return false;
    return true;
}

// The program's two decimals.
std::string two(double v)
{
    char b[RENDER2_MAX];
    return std::string(b, render2(v, b));
}

// A current to three significant digits at least and never fewer than the
// console's two decimals, exactly from its stored float: with two decimals it
// is the console's rendering; with more, rounding it to two gives the
// console's digits, for digits are added while what follows the second
// decimal reads as exactly a half.
std::string fine(double v)
{
    int d = 2;
    const double a = std::fabs(v);
    while (d < 12 && a < std::pow(10.0, 2 - d))
        d++;
    if (d == 2 || !std::isfinite(v))
        return two(v);
    char b[80];
    for (;; d++) {
        std::snprintf(b, sizeof b, "%.*f", d, v);
        char *tail = std::strchr(b, '.') + 3;
        if (tail[0] != '5' || std::strspn(tail + 1, "0") != std::strlen(tail + 1))
            break;
        if (d == 60) {  // the exact value, a half: its own digits
            tail[1] = '\0';
            break;
        }
    }
    if (std::strspn(b, "-0.") == std::strlen(b))
        return two(v);  // zero at these decimals: the console's 0.00
    return b;
}

// Digits m with the point after the first `point` of them (zeros added
// where it falls outside), no trailing zeros after the point.
std::string positional(bool neg, const std::string &m, int point)
{
    std::string s;
    if (point <= 0)
        s = "0." + std::string(static_cast<std::size_t>(-point), '0') + m;
    else if (point >= static_cast<int>(m.size()))
        s = m + std::string(static_cast<std::size_t>(point) - m.size(), '0');
    else
        s = m.substr(0, static_cast<std::size_t>(point)) + "." + m.substr(static_cast<std::size_t>(point));
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return neg ? "-" + s : s;
}

// The shortest digits that the program reads back as v, written without an
// exponent, as a person types them.
std::string digits(float v)
{
    if (!std::isfinite(v))
        return two(v);
    char e[32];
    for (int p = 1; p <= 9; p++) {
        std::snprintf(e, sizeof e, "%.*e", p - 1, static_cast<double>(v));
        // d.ddde±XX: the digits, and where the point goes.
        std::string m;
        for (const char *c = e; *c && *c != 'e'; c++)
            if (*c >= '0' && *c <= '9')
                m += *c;
        const std::string s = positional(v < 0, m, std::atoi(std::strchr(e, 'e') + 1) + 1);
        float back;
        if (number(s, back) && back == v)
            return s;
    }
    return two(v);  // not reached: nine digits hold every float
}

// A threshold as the notes quote it: its shortest digits.
std::string num(float v) { return digits(v); }

// Ohms with a k or M, as a resistor's rating is said.
std::string rating(float ohms)
{
    return ohms >= 1e6f ? num(ohms / 1e6f) + " MΩ" : ohms >= 1e3f ? num(ohms / 1e3f) + " kΩ" : num(ohms) + " Ω";
}

// A cycle's stage: the entries as read, which were 999, the values once
// solved, and the currents.
struct stage {
    std::string text[6];
    bool solved[6];
    circuit c;
    float Ic, Ib;
};

float at(const circuit &c, int q)
{
    const float v[6] = {c.Vcc, c.Vc, c.in_ohms.Rb, c.in_ohms.Rc, c.Hfe, c.Vbe};
    return v[q];
}

// The program's solver, its lines kept out of the output; then the two
// currents as it computes and stores them.
void solve(stage &s)
{
    con_flush();
    const std::size_t mark = out.size();
    solve_and_report(s.c);
    con_flush();
    out.resize(mark);
    currents(s.c, s.Ic, s.Ib);
}

bool read_stage(const std::vector<std::string> &l, stage &s)
{
    float v[6];
    if (!numbers(l, 6, v))
        return false;
    s.c = {v[0], v[1], v[2], v[3], v[4], v[5]};
    for (int q = 0; q < 6; q++) {
        s.text[q] = l[static_cast<std::size_t>(q)];
        s.solved[q] = v[q] == MARKER;
    }
    solve(s);
    return true;
}

// A quantity as the page shows it: as typed, or the digits printed.
std::string shown(stage &s, int q)
{
    if (!s.solved[q])
        return s.text[q];
    return q == RB || q == RC ? two(kohms(at(s.c, q))) : two(at(s.c, q));
}

void put(const char *kind, const char *brief, const std::string &ja, const std::string &en)
{
    out += std::string("note\t") + kind + '\t' + brief + '\t' + ja + '\t' + en + '\n';
}

// The notes on a stage, each with its kind, a word or two for the table of
// circuits, and its text in Japanese and English.  More than one 999: that
// note alone, the rest being read off markers.
void notes(stage &s)
{
    circuit &c = s.c;
    int marked = 0;
    std::string order;
    for (int q = 0; q < 6; q++)
        if (s.solved[q])
            order += (marked++ ? "、" : "") + std::string(SYMBOL[q]);
    if (marked > 1) {
        std::string first, rest, rest_en, order_en;
        for (int q = 0, k = 0; q < 6; q++) {
            if (!s.solved[q])
                continue;
            (k == 0 ? first : rest) += (k > 1 ? "、" : "") + std::string(SYMBOL[q]);
            if (k > 0)
                rest_en += (k > 1 ? ", " : "") + std::string(SYMBOL[q]);
            order_en += (k++ ? ", " : "") + std::string(SYMBOL[q]);
        }
        put("markers", "999 が複数", "999 が " + std::to_string(marked) + " つあります。" + first + " を先に求め、そのとき " + rest +
            " は 999 という値として使われました（順に " + order + " を求めています）。",
            "More than one 999: " + first + " was solved first, taking " + rest_en + " as the value 999 (solved in turn: " +
            order_en + ").");
        out += "alone\n";
        return;
    }
    const std::string vcc = shown(s, VCC), vc = shown(s, VC), vbe = shown(s, VBE);
    const bool between = !(c.Vc < c.Vbe || c.Vc > c.Vcc);
    if (!between)
        put("vc", "Vc が範囲外", "コレクタ電圧 Vc（" + vc + " V）が Vbe（" + vbe + " V）と Vcc（" + vcc + " V）の間にありません。" +
            "このような段はつくれません。",
            "Vc (" + vc + " V) is not between Vbe (" + vbe + " V) and Vcc (" + vcc + " V): no real stage works there.");
    for (int q : {VCC, RB, RC, HFE})
        if (at(c, q) <= 0)
            put(SYMBOL[q] == std::string("hFE") ? "Hfe" : SYMBOL[q], (std::string(SYMBOL[q]) + " が 0 以下").c_str(),
                std::string(SYMBOL[q]) + " が " + shown(s, q) + UNIT_JA[q] + "、0 以下です。実際の段では 0 より大きな値です。",
                std::string(SYMBOL[q]) + " is " + shown(s, q) + UNIT_EN[q] + ", zero or less: a real stage has it above zero.");
    bool told[6] = {};
    if (!s.solved[RC] && c.in_ohms.Rc >= RC_OHMS * 1000.0f) {
        told[RC] = true;
        put("ohms", "Rc を Ω で?", "コレクタ抵抗 Rc が " + s.text[RC] + " KΩ、" + num(RC_OHMS) +
            " KΩ 以上です。Ω で入れていませんか（4.7 KΩ は 4.7）。",
            "Rc is " + s.text[RC] + " kΩ, " + num(RC_OHMS) + " kΩ or more: ohms typed in the kΩ field? (4.7 kΩ is 4.7)");
    }
    if (!s.solved[RB] && c.in_ohms.Rb >= RB_OHMS * 1000.0f) {
        told[RB] = true;
        put("rb-ohms", "Rb を Ω で?", "ベース抵抗 Rb が " + s.text[RB] + " KΩ、" + num(RB_OHMS) +
            " KΩ 以上です。Ω で入れていませんか（470 KΩ は 470）。",
            "Rb is " + s.text[RB] + " kΩ, " + num(RB_OHMS) + " kΩ or more: ohms typed in the kΩ field? (470 kΩ is 470)");
    }
    if (c.Vbe < VBE_LOW || c.Vbe > VBE_HIGH)
        put("vbe", "Vbe が範囲外", "ﾍﾞｰｽ･ｴﾐｯﾀ電圧 Vbe が " + vbe + " V、" + num(VBE_LOW) + "〜" + num(VBE_HIGH) +
            " V の外です。シリコンの接合ではありません（mV で入れていませんか。0.65 V は 0.65）。",
            "Vbe is " + vbe + " V, outside " + num(VBE_LOW) + " to " + num(VBE_HIGH) +
            " V: not a silicon junction (millivolts typed? 0.65 V is 0.65).");
    for (int q : {RB, RC}) {
        const float r = at(c, q);
        if (!told[q] && r > 0 && std::isfinite(r) && (r < R_LOW || r > R_HIGH))
            put("range", (std::string(SYMBOL[q]) + " が範囲外").c_str(),
                std::string(s.solved[q] ? "求めた " : "") + SYMBOL[q] + " が " + shown(s, q) + " KΩ、" + rating(R_LOW) + "〜" +
                rating(R_HIGH) + " の外です。実際の段に使う抵抗ではありません。",
                std::string(SYMBOL[q]) + (s.solved[q] ? " solved as " : " is ") + shown(s, q) + " kΩ, outside " + rating(R_LOW) +
                " to " + rating(R_HIGH) + ": not a resistor that a real stage uses.");
    }
    if (s.Ic > IC_HIGH)
        put("current", "Ic が大きすぎ", "コレクタ電流 Ic が " + two(s.Ic) + " mA、" + num(IC_HIGH) +
            " mA を超えています。小信号の段の電流ではありません（Rc を KΩ で入れましたか）。",
            "Ic is " + two(s.Ic) + " mA, above " + num(IC_HIGH) + " mA: more than a small-signal stage carries (Rc in kΩ?).");
    if (c.Vcc > VCC_HIGH)
        put("supply", "Vcc が大きすぎ", "電源電圧 Vcc が " + vcc + " V、" + num(VCC_HIGH) +
            " V を超えています。mV で入れていませんか（12 V は 12）。",
            "Vcc is " + vcc + " V, above " + num(VCC_HIGH) + " V: millivolts typed? (12 V is 12)");
    if (s.solved[HFE] && c.Hfe > 0 && c.Hfe < HFE_LOW)
        put("gain", "hFE が小さすぎ", "求めた電流増幅率 hFE が " + two(c.Hfe) + "、" + num(HFE_LOW) +
            " 未満です。小信号トランジスタの hFE ではありません。",
            "hFE solved as " + two(c.Hfe) + ", below " + num(HFE_LOW) + ": no small-signal transistor has so little gain.");
    if (between) {
        const xf low = x(c.Vc) - x(c.Vbe), high = x(c.Vcc) - x(c.Vc);
        if (low < x(SWING) || high < x(SWING)) {
            const bool below = low < x(SWING);
            const std::string left = two(x_to_f64(below ? low : high)), end = below ? "Vbe" : "Vcc";
            put("swing", "振幅の余地なし", "Vc（" + vc + " V）と " + end + " の差が " + left + " V、" + num(SWING) +
                " V 未満です。出力が振れる余地がありません。",
                "Vc (" + vc + " V) is " + left + " V from " + end + ", less than " + num(SWING) + " V: no room for the output to swing.");
        }
    }
    for (int q = 0; q < 8; q++) {
        if (q < 6 && !s.solved[q])
            continue;
        const char *sym = q < 6 ? SYMBOL[q] : q == 6 ? "Ic" : "Ib";
        const std::string t = q < 6 ? shown(s, q) : two(q == 6 ? s.Ic : s.Ib);
        if (t.size() > 3 && t.compare(t.size() - 3, 3, "INF") == 0)
            put("inf", (std::string(sym) + " が無限大").c_str(), std::string(sym) + " が " + t +
                "（無限大）です。式の割る数が 0 になったか、無限大の入力から求めた値です。",
                std::string(sym) + " is " + t + " (infinite): its formula divided by zero, or an entry was infinite.");
        else if (t.size() > 3 && t.compare(t.size() - 3, 3, "NAN") == 0)
            put("nan", (std::string(sym) + " が数でない").c_str(), std::string(sym) + " が " + t +
                "（数でない値）です。0 ÷ 0 や ∞ − ∞ になり、値が決まりません。",
                std::string(sym) + " is " + t + " (not a number): 0 / 0 or ∞ − ∞ in its formula, so it has no value.");
    }
}

// A value worked out for an entry, as a person would type it: five
// significant digits, without an exponent; the program reads it as it
// reads any entry.  Five digits are far finer than any part's tolerance.
std::string entry(xf v)
{
    char e[32];
    std::snprintf(e, sizeof e, "%.4e", x_to_f64(v));
    if (!std::isfinite(x_to_f64(v)))
        return two(x_to_f64(v));
    std::string m;
    for (const char *c = e; *c && *c != 'e'; c++)
        if (*c >= '0' && *c <= '9')
            m += *c;
    return positional(e[0] == '-', m, std::atoi(std::strchr(e, 'e') + 1) + 1);
}

// One corner of the stage: the design point's entries at temperature T
// (°C), its hFE at 25 °C taken there by (T/T0)^XTB, Vbe moved by its drift,
// each resistor at its sign times tol % off; its Vc solved.
struct model {
    std::string text[6];  // the design point's entries, Vc the marker
    float Vcc, Rb, Rc, Hfe, Vbe, tol, drift, xtb;
};

stage corner(const model &m, float T, float h25, int rb, int rc)
{
    stage s = {};
    for (int q = 0; q < 6; q++)
        s.text[q] = m.text[q];
    const xf ratio = (x(T) + x(T_ZERO)) / (x(T_DESIGN) + x(T_ZERO));
    // The power alone in double: the extended format here has no logarithm,
    // and double's digits are far past the five given to the program.
    const xf law = x_widen(std::pow(x_to_f64(ratio), static_cast<double>(m.xtb)));
    const xf off = x(m.tol) / x(100.0f), one = x(1.0f);
    if (rb != 0)
        s.text[RB] = entry(x(m.Rb) * (rb > 0 ? one + off : one - off));
    if (rc != 0)
        s.text[RC] = entry(x(m.Rc) * (rc > 0 ? one + off : one - off));
    if (T != T_DESIGN || h25 != m.Hfe) {
        s.text[HFE] = entry(x(h25) * law);
        s.text[VBE] = entry(x(m.Vbe) + (x(m.drift) / kilo) * (x(T) - x(T_DESIGN)));
    }
    float v[6];
    for (int q = 0; q < 6; q++)
        number(s.text[q], v[q]);
    s.c = {v[0], v[1], v[2], v[3], v[4], v[5]};
    solve(s);
    return s;
}

// The solved values: Vc, the stored currents.  The corner's Vc is solved.
void row(const char *which, const std::string &T, stage &s)
{
    out += std::string("row\t") + which + '\t' + T;
    for (int q : {HFE, VBE, RB, RC})
        out += '\t' + s.text[q];
    out += '\t' + two(s.c.Vc) + '\t' + fine(s.Ic) + '\t' + fine(s.Ib) + '\n';
}

}  // namespace

// The device: memory both ways, never a terminal, never a wait.
charset conio_open() { return CS_SJIS; }

bool conio_is_terminal(int) { return false; }

void conio_write(const char *p, std::size_t n) { out.append(p, n); }

std::size_t conio_read(int, unsigned char *buf, std::size_t n)
{
    std::size_t k = srclen - srcpos < n ? srclen - srcpos : n;
    std::memcpy(buf, src + srcpos, k);
    srcpos += k;
    return k;
}

bool conio_would_wait(int) { return false; }

extern "C" {

unsigned char *design_buffer() { return in; }

std::size_t design_buffer_size() { return sizeof in; }

const char *design_output() { return out.data(); }

std::size_t design_output_length() { return out.size(); }

void design_run(std::size_t n)
{
    feed(n);
    dialogue();
}

int design_row(std::size_t n)
{
    feed(n);
    dialogue();
    con_flush();
    const std::vector<std::string> l = lines();
    stage s;
    out += '\0';
    // Each cell as the program stored it, for the reason of a refusal.
    for (const std::string &t : l) {
        float v;
        out += !number(t, v) ? "cell\tnone\n" : std::isnan(v) ? "cell\tnan\n" : v < 0 ? "cell\tneg\n"
            : v == 0 ? "cell\tzero\n" : "cell\tpos\n";
    }
    if (l.size() != 6 || !read_stage(l, s))
        return -1;
    out += "Ic\t" + fine(s.Ic) + "\nIb\t" + fine(s.Ib) + '\n';
    const xf Rb = x(s.c.in_ohms.Rb), Hfe = x(s.c.Hfe), loop = Rb + (Hfe * x(s.c.in_ohms.Rc));
    const xf S = Rb / loop, G = (Hfe * kilo) / loop;
    out += "sens\t" + two(x_to_f64(S)) + '\t' + two(x_to_f64(S * x(10.0f))) + '\t' + fine(x_to_f64(G)) + '\t' +
        fine(x_to_f64(G * x(10.0f))) + '\n';
    notes(s);
    return 0;
}

int design_worst(std::size_t n)
{
    feed(n);
    const std::vector<std::string> l = lines();
    float v[12];
    if (!numbers(l, 12, v))
        return -1;
    std::vector<float> points(l.size() - 12);
    for (std::size_t i = 0; i < points.size(); i++)
        if (!number(l[12 + i], points[i]))
            return -1;
    const model m = {{l[0], "999", l[1], l[2], l[3], l[4]}, v[0], v[1], v[2], v[3], v[4], v[9], v[10], v[11]};
    const float h = v[3], hfe[2] = {v[5], v[6]}, T[2] = {v[7], v[8]};

    // The nominal stage: the design point's entries as given.
    stage nominal = corner(m, T_DESIGN, h, 0, 0);
    row("nominal", num(T_DESIGN), nominal);

    // Every corner; those at the ends of Vc and Ic, the first of equals.
    std::vector<stage> all;
    std::vector<int> temp;
    for (int t = 0; t < 2; t++)
        for (float hc : hfe)
            for (int rb : {-1, 1})
                for (int rc : {-1, 1}) {
                    all.push_back(corner(m, T[t], hc, rb, rc));
                    temp.push_back(t);
                }
    std::size_t end[4] = {0, 0, 0, 0};  // vc-min, vc-max, ic-min, ic-max
    for (std::size_t i = 1; i < all.size(); i++) {
        if (all[i].c.Vc < all[end[0]].c.Vc)
            end[0] = i;
        if (all[i].c.Vc > all[end[1]].c.Vc)
            end[1] = i;
        if (all[i].Ic < all[end[2]].Ic)
            end[2] = i;
        if (all[i].Ic > all[end[3]].Ic)
            end[3] = i;
    }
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
        row(which.c_str(), l[7 + static_cast<std::size_t>(temp[end[k]])], all[end[k]]);
    }
    const stage &lo = all[end[0]], &hi = all[end[1]];
    const xf low = x(lo.c.Vc) - x(lo.c.Vbe), high = x(hi.c.Vcc) - x(hi.c.Vc);
    out += "range\t" + two(lo.c.Vc) + '\t' + two(hi.c.Vc) + '\t' + fine(all[end[2]].Ic) + '\t' + fine(all[end[3]].Ic) + '\t' +
        two(x_to_f64(low)) + '\t' + two(x_to_f64(high)) + '\n';
    if (low < x(SWING) || high < x(SWING)) {
        const std::string left = two(x_to_f64(low < high ? low : high)), end_ = low < high ? "Vbe" : "Vcc";
        put("corner", "最悪で振幅なし", "最悪の組み合わせでは Vc と " + end_ + " の差が " + left + " V、" + num(SWING) +
            " V 未満です。その段は出力が振れる余地がありません。",
            "At its worst corner Vc is " + left + " V from " + end_ + ", less than " + num(SWING) +
            " V: the stage has no room to swing there.");
    }

    // The band: each hFE point over the temperature ends and the tolerance.
    for (std::size_t i = 0; i < points.size(); i++) {
        const float p = points[i];
        stage b[8];
        int k = 0;
        for (float t : T)
            for (int rb : {-1, 1})
                for (int rc : {-1, 1})
                    b[k++] = corner(m, t, p, rb, rc);
        float vlo = b[0].c.Vc, vhi = vlo, ilo = b[0].Ic, ihi = ilo;
        for (const stage &s : b) {
            vlo = s.c.Vc < vlo ? s.c.Vc : vlo;
            vhi = s.c.Vc > vhi ? s.c.Vc : vhi;
            ilo = s.Ic < ilo ? s.Ic : ilo;
            ihi = s.Ic > ihi ? s.Ic : ihi;
        }
        out += "band\t" + l[12 + i] + '\t' + two(vlo) + '\t' + two(vhi) + '\t' + fine(ilo) + '\t' + fine(ihi) + '\n';
    }
    return 0;
}

int design_target(std::size_t n)
{
    feed(n);
    float v[3];
    if (!numbers(lines(), 3, v))
        return -1;
    const float Rc = x_to_f32((x(v[0]) - x(v[1])) / x(v[2]));
    out += "Rc\t" + digits(Rc) + '\t' + two(Rc) + '\n';
    return Rc > 0 && std::isfinite(Rc) ? 1 : 0;
}

}  // extern "C"
