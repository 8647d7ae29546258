// The notes on a stage that cannot be real: one table of them, each note's
// kind, its word or two for the table of circuits, the thresholds that its
// test compares with and its texts in Japanese and English.  In a text
// {lo} and {hi} stand for the thresholds, as the text quotes them, and
// {NAME} for a value of the stage that notes() gives.  The page's tests
// read the same table (make-records.mjs).
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "design-records.h"
#include "design.h"

namespace {

constexpr float NONE = std::numeric_limits<float>::quiet_NaN();  // no such threshold

// How a text quotes its thresholds: their shortest digits, or as a
// resistor's rating (ohms with a k or M).
enum quote { DIGITS, RATING };

struct note_kind {
    const char *kind, *brief;
    float lo, hi;
    quote as;
    const char *ja, *en;
};

// In the order the notes are given.  The resistors' thresholds are in
// kilo-ohms as typed (ohms, rb-ohms) or in ohms (range); Vbe in volts, Ic
// in mA, Vcc in volts.
// clang-format off
const note_kind NOTES[] = {
    {"markers", "999 が複数", NONE, NONE, DIGITS,
     "999 が {n} つあります。{first} を先に求め、そのとき {rest} は 999 という値として使われました（順に {order} を求めています）。",
     "More than one 999: {first} was solved first, taking {rest} as the value 999 (solved in turn: {order})."},
    {"vc", "Vc が範囲外", NONE, NONE, DIGITS,
     "コレクタ電圧 Vc（{Vc} V）が Vbe（{Vbe} V）と Vcc（{Vcc} V）の間にありません。このような段はつくれません。",
     "Vc ({Vc} V) is not between Vbe ({Vbe} V) and Vcc ({Vcc} V): no real stage works there."},
    {"Vcc", "Vcc が 0 以下", 0, NONE, DIGITS,
     "Vcc が {Vcc} V、{lo} 以下です。実際の段では {lo} より大きな値です。",
     "Vcc is {Vcc} V, {lo} or less: a real stage has it above {lo}."},
    {"Rb", "Rb が 0 以下", 0, NONE, DIGITS,
     "Rb が {Rb} KΩ、{lo} 以下です。実際の段では {lo} より大きな値です。",
     "Rb is {Rb} KΩ, {lo} or less: a real stage has it above {lo}."},
    {"Rc", "Rc が 0 以下", 0, NONE, DIGITS,
     "Rc が {Rc} KΩ、{lo} 以下です。実際の段では {lo} より大きな値です。",
     "Rc is {Rc} KΩ, {lo} or less: a real stage has it above {lo}."},
    {"Hfe", "hFE が 0 以下", 0, NONE, DIGITS,
     "hFE が {Hfe}、{lo} 以下です。実際の段では {lo} より大きな値です。",
     "hFE is {Hfe}, {lo} or less: a real stage has it above {lo}."},
    {"ohms", "Rc を Ω で?", 1000, NONE, DIGITS,
     "コレクタ抵抗 Rc が {Rc} KΩ、{lo} KΩ 以上です。Ω で入れていませんか（4.7 KΩ は 4.7）。",
     "Rc is {Rc} KΩ, {lo} KΩ or more: ohms typed in the KΩ field? (4.7 KΩ is 4.7)"},
    {"rb-ohms", "Rb を Ω で?", 100000, NONE, DIGITS,
     "ベース抵抗 Rb が {Rb} KΩ、{lo} KΩ 以上です。Ω で入れていませんか（470 KΩ は 470）。",
     "Rb is {Rb} KΩ, {lo} KΩ or more: ohms typed in the KΩ field? (470 KΩ is 470)"},
    {"vbe", "Vbe が範囲外", 0.4f, 0.9f, DIGITS,
     "ﾍﾞｰｽ･ｴﾐｯﾀ電圧 Vbe が {Vbe} V、{lo}〜{hi} V の外です。シリコンの接合ではありません（mV で入れていませんか。0.65 V は 0.65）。",
     "Vbe is {Vbe} V, outside {lo} to {hi} V: not a silicon junction (millivolts typed? 0.65 V is 0.65)."},
    {"range", "{q} が範囲外", 10, 1e7f, RATING,
     "{solved}{q} が {R}、{lo}〜{hi} の外です。実際の段に使う抵抗ではありません。",
     "{q}{solved} {R}, outside {lo} to {hi}: not a resistor that a real stage uses."},
    {"current", "Ic が大きすぎ", NONE, 100, DIGITS,
     "コレクタ電流 Ic が {Ic} mA、{hi} mA を超えています。小信号の段の電流ではありません（{hint}）。",
     "Ic is {Ic} mA, above {hi} mA: more than a small-signal stage carries ({hint})."},
    {"supply", "Vcc が大きすぎ", NONE, 500, DIGITS,
     "電源電圧 Vcc が {Vcc} V、{hi} V を超えています。mV で入れていませんか（12 V は 12）。",
     "Vcc is {Vcc} V, above {hi} V: millivolts typed? (12 V is 12)"},
    {"gain", "hFE が小さすぎ", 10, NONE, DIGITS,
     "求めた電流増幅率 hFE が {Hfe}、{lo} 未満です。小信号トランジスタの hFE ではありません。",
     "hFE solved as {Hfe}, below {lo}: no small-signal transistor has so little gain."},
    {"swing", "振幅の余地なし", 0.3f, NONE, DIGITS,
     "Vc（{Vc} V）と {end} の差が {left} V、{lo} V 未満です。出力が振れる余地がありません。",
     "Vc ({Vc} V) is {left} V from {end}, less than {lo} V: no room for the output to swing."},
    {"inf", "{q} が無限大", NONE, NONE, DIGITS,
     "{q} が {value}（無限大）です。式の割る数が 0 になったか、無限大の入力から求めた値です。",
     "{q} is {value} (infinite): its formula divided by zero, or an entry was infinite."},
    {"nan", "{q} が数でない", NONE, NONE, DIGITS,
     "{q} が {value}（数でない値）です。0 ÷ 0 や ∞ − ∞ になり、値が決まりません。",
     "{q} is {value} (not a number): 0 / 0 or ∞ − ∞ in its formula, so it has no value."},
    // (the worst case's corners, by the thresholds of swing and current)
    {"corner", "最悪で振幅なし", NONE, NONE, DIGITS,
     "最悪の組み合わせでは Vc と {end} の差が {left} V、{limit} V 未満です。その段は出力が振れる余地がありません。",
     "At its worst corner Vc is {left} V from {end}, less than {limit} V: the stage has no room to swing there."},
    {"spread", "hFE が範囲外", NONE, NONE, DIGITS,
     "設計の hFE {Hfe} が、最悪の場合の hFE 最小〜最大（{min}〜{max}）の外です。その範囲はこの段のものではありません。",
     "The design hFE {Hfe} is outside the worst case's hFE min to max ({min} to {max}): that range is not this stage's."},
    {"corner-current", "最悪で Ic 過大", NONE, NONE, DIGITS,
     "最悪の組み合わせでは Ic が {Ic} mA になり、{limit} mA を超えます。小信号の段の電流ではありません。",
     "At its worst corner Ic is {Ic} mA, above {limit} mA: more than a small-signal stage carries."},
    {"power", "電力が大きすぎ", NONE, 250, DIGITS,
     "トランジスタの電力が{where}で {P} mW、{hi} mW を超えます。小信号トランジスタ（TO-92）には大きすぎます。",
     "The transistor dissipates {P} mW {where_en}, above {hi} mW: too much for a small-signal (TO-92) part."},
    // The target current, refused: {max} is the current note's threshold.
    {"target", "目標の Ic が範囲外", 0, NONE, DIGITS,
     "目標の Ic（{Ic} mA）は {lo} mA より大きく {max} mA 以下にしてください。{max} mA を超える電流は小信号の段の電流ではなく、{lo} mA では Rc が決まりません。",
     "The target Ic ({Ic} mA) must be above {lo} mA and at most {max} mA: beyond {max} mA is more than a small-signal stage carries, and at {lo} mA no Rc gives it."},
};

// The likely cause that the current note names, by the entries: a supply
// typed in millivolts, else Rc.  (A current wanted beyond it is refused:
// the target note.)
struct hint {
    const char *cause, *ja, *en;
};
const hint HINTS[] = {
    {"supply", "Vcc を mV で入れていませんか（12 V は 12）", "Vcc in millivolts? 12 V is 12"},
    {"rc", "Rc を KΩ で入れましたか", "Rc in KΩ?"},
};
// clang-format on

const note_kind &note_of(const char *kind)
{
    for (const note_kind &n : NOTES)
        if (std::strcmp(n.kind, kind) == 0)
            return n;
    return NOTES[0];  // not reached: every kind asked for is in the table
}

// A value of a note's text: in Japanese, and in English where it differs.
struct value {
    const char *name;
    std::string ja, en;
    value(const char *n, const std::string &both) : name(n), ja(both), en(both) {}
    value(const char *n, const std::string &j, const std::string &e) : name(n), ja(j), en(e) {}
};

std::string quoted(const note_kind &n, float t)
{
    return n.as == RATING ? rating(t) : digits(t);
}

// A text with its values put in.
std::string filled(const note_kind &n, const char *text, std::initializer_list<value> values, bool ja)
{
    std::string s;
    for (const char *p = text; *p != '\0';) {
        const char *close = *p == '{' ? std::strchr(p, '}') : nullptr;
        if (close == nullptr) {
            s += *p++;
            continue;
        }
        const std::string name(p + 1, close);
        if (name == "lo")
            s += quoted(n, n.lo);
        else if (name == "hi")
            s += quoted(n, n.hi);
        else
            for (const value &v : values)
                if (name == v.name)
                    s += ja ? v.ja : v.en;
        p = close + 1;
    }
    return s;
}

// Where said() gathers the notes as well, when a caller asks (heard()).
std::vector<said_note> *gathered = nullptr;

void say(const note_kind &n, std::initializer_list<value> values)
{
    const said_note texts = {n.kind, filled(n, n.ja, values, true), filled(n, n.en, values, false)};
    put<rec::note>(n.kind, filled(n, n.brief, values, true), texts.ja, texts.en);
    if (gathered != nullptr)
        gathered->push_back(texts);
}

value hint_for(const char *cause)
{
    for (const hint &h : HINTS)
        if (std::strcmp(h.cause, cause) == 0)
            return value("hint", h.ja, h.en);
    return value("hint", "");
}

const char *const SYMBOL[6] = {"Vcc", "Vc", "Rb", "Rc", "hFE", "Vbe"};
const char *const KIND[6] = {"Vcc", "Vc", "Rb", "Rc", "Hfe", "Vbe"};

// The names of the quantities that were 999, from the k-th on, parted as
// each language parts a list.
value marked(const char *name, const stage &s, int from)
{
    std::string ja, en;
    for (int q = 0, k = 0; q < 6; q++) {
        if (!s.solved[q])
            continue;
        if (k >= from) {
            ja += (k > from ? "、" : "") + std::string(SYMBOL[q]);
            en += (k > from ? ", " : "") + std::string(SYMBOL[q]);
        }
        k++;
    }
    return value(name, ja, en);
}

bool ends_in(const std::string &t, const char *end)
{
    const std::size_t n = std::strlen(end);
    return t.size() > n && t.compare(t.size() - n, n, end) == 0;
}

}  // namespace

void notes(const stage &s)
{
    const circuit &c = s.c;
    int count = 0;
    for (int q = 0; q < 6; q++)
        count += s.solved[q] ? 1 : 0;
    if (count > 1) {
        int first = 0;
        while (!s.solved[first])
            first++;
        say(note_of("markers"), {value("n", std::to_string(count)), value("first", SYMBOL[first]), marked("rest", s, 1),
                                 marked("order", s, 0)});
        put<rec::alone>();
        return;
    }
    const std::string vcc = shown(s, VCC), vc = shown(s, VC), vbe = shown(s, VBE);
    const value Vcc("Vcc", vcc), Vc("Vc", vc), Vbe("Vbe", vbe);
    const bool between = !(c.Vc < c.Vbe || c.Vc > c.Vcc);
    if (!between)
        say(note_of("vc"), {Vc, Vbe, Vcc});
    for (int q : {VCC, RB, RC, HFE}) {
        const note_kind &n = note_of(KIND[q]);
        if (at(c, q) <= n.lo)
            say(n, {value(KIND[q], shown(s, q))});
    }
    bool told[6] = {};
    const note_kind &ohms = note_of("ohms"), &rb_ohms = note_of("rb-ohms");
    if (!s.solved[RC] && c.in_ohms.Rc >= ohms.lo * 1000.0f) {
        told[RC] = true;
        say(ohms, {value("Rc", s.text[RC])});
    }
    if (!s.solved[RB] && c.in_ohms.Rb >= rb_ohms.lo * 1000.0f) {
        told[RB] = true;
        say(rb_ohms, {value("Rb", s.text[RB])});
    }
    const note_kind &junction = note_of("vbe");
    if (c.Vbe < junction.lo || c.Vbe > junction.hi)
        say(junction, {Vbe});
    const note_kind &range = note_of("range");
    for (int q : {RB, RC}) {
        const float r = at(c, q);
        if (!told[q] && r > 0 && std::isfinite(r) && (r < range.lo || r > range.hi))
            say(range, {value("q", SYMBOL[q]), value("solved", s.solved[q] ? "求めた " : "", s.solved[q] ? " solved as" : " is"),
                        value("R", said(s, q))});
    }
    const note_kind &current = note_of("current"), &supply = note_of("supply");
    if (s.Ic > current.hi)
        say(current, {value("Ic", printed(s.Ic)), hint_for(c.Vcc > supply.hi ? "supply" : "rc")});
    if (c.Vcc > supply.hi)
        say(supply, {Vcc});
    const note_kind &gain = note_of("gain");
    if (s.solved[HFE] && c.Hfe > 0 && c.Hfe < gain.lo)
        say(gain, {value("Hfe", printed(c.Hfe))});
    const note_kind &swing = note_of("swing");
    if (between) {
        const xf low = x_widen(c.Vc) - x_widen(c.Vbe), high = x_widen(c.Vcc) - x_widen(c.Vc), room = x_widen(swing.lo);
        if (low < room || high < room) {
            const bool below = low < room;
            say(swing, {Vc, value("end", below ? "Vbe" : "Vcc"), value("left", printed(x_to_f64(below ? low : high)))});
        }
    }
    bool endless = false;
    for (int q = 0; q < 8; q++) {
        if (q < 6 && !s.solved[q])
            continue;
        const char *sym = q < 6 ? SYMBOL[q] : q == 6 ? "Ic" : "Ib";
        const std::string t = q < 6 ? shown(s, q) : printed(q == 6 ? s.Ic : s.Ib);
        if (ends_in(t, "INF"))
            say(note_of("inf"), {value("q", sym), value("value", t)});
        else if (ends_in(t, "NAN"))
            say(note_of("nan"), {value("q", sym), value("value", t)});
        endless = endless || ends_in(t, "INF") || ends_in(t, "NAN");
    }
    // No transistor makes a stage whose junction is no silicon one or whose
    // currents run backwards: nothing is drawn from it.  (One that is not
    // finite has nothing to draw, and the page says why.)
    if (!endless && (c.Vbe < junction.lo || c.Vbe > junction.hi || s.Ic < 0 || s.Ib < 0))
        put<rec::alone>();
}

std::vector<said_note> heard(const stage &s)
{
    std::vector<said_note> all;
    gathered = &all;
    const std::size_t mark = output().size();
    notes(s);
    output().resize(mark);
    gathered = nullptr;
    return all;
}

void worst_notes(float Hfe, const float (&hfe)[2], xf headroom_low, xf headroom_high, float ic_max, xf P0, xf P_max)
{
    if (Hfe < hfe[0] || Hfe > hfe[1])
        say(note_of("spread"), {value("Hfe", digits(Hfe)), value("min", digits(hfe[0])), value("max", digits(hfe[1]))});
    const float swing = note_of("swing").lo, most = note_of("current").hi;
    const xf room = x_widen(swing);
    if (headroom_low < room || headroom_high < room) {
        const bool low = headroom_low < headroom_high;
        say(note_of("corner"), {value("end", low ? "Vbe" : "Vcc"), value("left", printed(x_to_f64(low ? headroom_low : headroom_high))),
                                value("limit", digits(swing))});
    }
    if (ic_max > most)
        say(note_of("corner-current"), {value("Ic", printed(ic_max)), value("limit", digits(most))});
    const note_kind &hot = note_of("power");
    if (P0 > x_widen(hot.hi) || P_max > x_widen(hot.hi)) {
        const bool design = P0 > x_widen(hot.hi);
        say(hot, {value("P", printed(x_to_f64(design ? P0 : P_max))), value("where", design ? "設計点" : "最悪の組み合わせ"),
                  value("where_en", design ? "at the design point" : "at its worst corner")});
    }
}

bool target_note(float Ic)
{
    const note_kind &n = note_of("target"), &current = note_of("current");
    if (Ic > n.lo && Ic <= current.hi)
        return false;
    say(n, {value("Ic", digits(Ic)), value("max", digits(current.hi))});
    return true;
}
