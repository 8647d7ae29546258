// The solver of the page's design section (design-solver.js): the
// program's own dialogue and solver, run over text that the page hands it,
// with no window and nothing to wait for (design-device.cpp), and every
// figure worked out beside the program's in its extended arithmetic.  What
// the calls take and write is declared in design-records.h.
//
// Promises (the functions that design-solver.js calls):
//  - design_buffer() is where the page writes its input, at most
//    design_buffer_size() bytes; design_output() and design_output_length()
//    are what the last call wrote.
//  - design_run(n): the dialogue with those n bytes as its whole input, as
//    a batch piped to the program: the same bytes out (Shift_JIS).
//  - design_row(n): the n bytes are six cells, one a line.  The output is
//    the dialogue's over them (as design_run), a NUL, then in UTF-8 a cell
//    record for each line, and for a row of six numbers its currents,
//    resistors, sens, notes and alone records.  Answers -1 (no report) when a cell is
//    not a number; the page reads the report only for a row that the
//    dialogue took whole.
//  - design_worst(n): the worst case (design-worst.h) of the named input
//    "worst"; -1 when an input is missing or not a number.
//  - design_pairs(n): the pairs of standard values of the named input
//    "pairs", each over the worst case; -1 likewise.
//  - design_target(n): Rc for the current wanted (named input "target"):
//    answers 1, or 0 when Rc is not finite and above zero, 2 when the
//    current is none or beyond a small-signal stage (its note written, no
//    Rc), -1 when an input is missing or not a number.
//  - design_amp(n): the stage of the named input "amp" as an amplifier
//    (design-amp.cpp): answers 1 with its figures, 0 when a note makes it
//    none, -1 when an input is missing or not a number.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "console.h"
#include "design-records.h"
#include "design-worst.h"
#include "design.h"

extern "C" {

unsigned char *design_buffer() { return input_buffer(); }

std::size_t design_buffer_size() { return input_room(); }

const char *design_output() { return output().data(); }

std::size_t design_output_length() { return output().size(); }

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
    output() += '\0';
    // Each cell as the program stored it, for the reason of a refusal.
    for (const std::string &t : l) {
        float v;
        put<rec::cell>(!number(t, v) ? "none" : std::isnan(v) ? "nan" : v < 0 ? "neg" : v == 0 ? "zero" : "pos");
    }
    stage s;
    if (l.size() != 6 || !read_stage({l[0], l[1], l[2], l[3], l[4], l[5]}, s))
        return -1;
    put<rec::currents>(fine(s.Ic), fine(s.Ib));
    put<rec::resistors>(said(s, RB), said(s, RC));
    const xf Rb = x_widen(s.c.in_ohms.Rb), Hfe = x_widen(s.c.Hfe), loop = Rb + (Hfe * x_widen(s.c.in_ohms.Rc));
    const xf S = Rb / loop, G = (Hfe * x_widen(1000.0f)) / loop, ten = x_widen(10.0f);
    put<rec::sens>(printed(x_to_f64(S)), printed(x_to_f64(S * ten)), fine(x_to_f64(G)), fine(x_to_f64(G * ten)));
    notes(s);
    return 0;
}

// The worst case's model, the design point's resistors as given.
static model model_of(const inputs &in, const std::string &Rb, const std::string &Rc)
{
    model m = {{in.text("Vcc"), "999", Rb, Rc, in.text("Hfe"), in.text("Vbe")},
               in.value("Vcc"), 0, 0, in.value("Hfe"), in.value("Vbe"),
               {in.value("hfe_min"), in.value("hfe_max")},
               {in.value("t_min"), in.value("t_max")},
               {in.text("t_min"), in.text("t_max")},
               in.value("tol"), in.value("drift"), in.value("xtb"), in.value("theta"), in.value("supply"),
               in.value("spread")};
    number(Rb, m.Rb);
    number(Rc, m.Rc);
    return m;
}

int design_worst(std::size_t n)
{
    feed(n);
    inputs in;
    if (!named("worst", in))
        return -1;
    worst(model_of(in, in.text("Rb"), in.text("Rc")), in.texts_of("point"), in.values_of("point"));
    return 0;
}

int design_pairs(std::size_t n)
{
    feed(n);
    inputs in;
    if (!named("pairs", in))
        return -1;
    pairs(model_of(in, "0", "0"), in.texts_of("rb"), in.texts_of("rc"));
    return 0;
}

int design_target(std::size_t n)
{
    feed(n);
    inputs in;
    if (!named("target", in))
        return -1;
    return target(in.value("Vcc"), in.value("Vc"), in.value("Ic"));
}

int design_amp(std::size_t n)
{
    feed(n);
    inputs in;
    if (!named("amp", in))
        return -1;
    stage s;
    if (!read_stage({in.text("Vcc"), in.text("Vc"), in.text("Rb"), in.text("Rc"), in.text("Hfe"), in.text("Vbe")}, s))
        return -1;
    return amplifier(s, in.value("T"), in.value("Rs"), in.value("RL"), in.value("vce_sat"), in.value("xtb"),
                     in.value("drift"))
               ? 1
               : 0;
}

}  // extern "C"
