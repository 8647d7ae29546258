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
//  - design_target(n): Rc for the current wanted (named input "target"):
//    answers 1, or 0 when Rc is not finite and above zero, 2 when the
//    current is none or beyond a small-signal stage (its note written, no
//    Rc), -1 when an input is missing or not a number.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "console.h"
#include "design-records.h"
#include "design-worst.h"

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
    put<rec::sens>(two(x_to_f64(S)), two(x_to_f64(S * ten)), fine(x_to_f64(G)), fine(x_to_f64(G * ten)));
    notes(s);
    return 0;
}

int design_worst(std::size_t n)
{
    feed(n);
    inputs in;
    if (!named("worst", in))
        return -1;
    const model m = {{in.text("Vcc"), "999", in.text("Rb"), in.text("Rc"), in.text("Hfe"), in.text("Vbe")},
                     in.value("Vcc"), in.value("Rb"), in.value("Rc"), in.value("Hfe"), in.value("Vbe"),
                     in.value("tol"), in.value("drift"), in.value("xtb")};
    worst(m, {in.text("t_min"), in.text("t_max")}, {in.value("t_min"), in.value("t_max")},
          {in.value("hfe_min"), in.value("hfe_max")}, in.more_texts, in.more_values);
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

}  // extern "C"
