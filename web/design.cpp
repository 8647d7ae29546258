// The solver of the page's design section (design.js): the program's own
// dialogue and solver, run over text that the page hands it, with no window
// and nothing to wait for.  Its device (conio.h) is a buffer in memory: the
// input the page wrote there, the output kept in a string.
//
// Promises (the functions that design.js calls):
//  - design_buffer() is where the page writes its input, at most
//    design_buffer_size() bytes; design_output() and design_output_length() are what
//    the last call wrote, in Shift_JIS as the window gets it.
//  - design_run(n): the dialogue with those n bytes as its whole input, as
//    a batch piped to the program: the same bytes out.
//  - design_cycle(n): the n bytes are one cycle's six entries (999 for each
//    quantity solved), which the program read and accepted.  They are read
//    and solved again, as the program did, and the answer tells what the
//    stored values show (DESIGN_* bits; 0 for a sound stage).  The output
//    is the sensitivity S = Rb / (Rb + Hfe Rc) and 10 S, each by the
//    program's two-decimal rendering, on two lines; -1 when an entry was
//    not a number.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "bias.h"
#include "conio.h"
#include "console.h"
#include "render.h"
#include "scan.h"
#include "xfloat.h"

namespace {

enum { DESIGN_IN = 1 << 16 };
unsigned char in[DESIGN_IN];
std::size_t inlen = 0, inpos = 0;
std::string out;

enum {
    DESIGN_VC_OUTSIDE = 1 << 0,  // Vc below Vbe or above Vcc
    DESIGN_VCC_LOW = 1 << 1,     // Vcc of zero or less
    DESIGN_RB_LOW = 1 << 2,      // likewise Rb, Rc, Hfe
    DESIGN_RC_LOW = 1 << 3,
    DESIGN_HFE_LOW = 1 << 4,
    DESIGN_RC_OHMS = 1 << 5,     // Rc of 1000 kilo-ohms or more
    DESIGN_VBE_ODD = 1 << 6,     // Vbe outside 0.4 to 0.9 V: no silicon junction
};

// The input: the buffer, read once from its start.
void feed(std::size_t n)
{
    inlen = n < sizeof in ? n : sizeof in;  // the page writes no more
    inpos = 0;
    out.clear();
    con_set_sink(&out);
    con_set_charset(CS_SJIS);
    con_set_input(0);
}

void line(double v)
{
    char buf[RENDER2_MAX];
    out.append(buf, render2(v, buf));
    out += '\n';
}

}  // namespace

// The device: memory both ways, never a terminal, never a wait.
charset conio_open() { return CS_SJIS; }

bool conio_is_terminal(int) { return false; }

void conio_write(const char *p, std::size_t n) { out.append(p, n); }

std::size_t conio_read(int, unsigned char *buf, std::size_t n)
{
    std::size_t k = inlen - inpos < n ? inlen - inpos : n;
    std::memcpy(buf, in + inpos, k);
    inpos += k;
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

int design_cycle(std::size_t n)
{
    feed(n);
    circuit c = {};
    for (float *e : {&c.Vcc, &c.Vc, &c.Rb, &c.Rc, &c.Hfe, &c.Vbe})
        if (con_scanf("%f", e) != 1)
            return -1;
    solve_and_report(c);
    out.clear();

    const float kohm = 1000.0f;  // the resistors are held in ohms
    int notes = 0;
    if (c.Vc < c.Vbe || c.Vc > c.Vcc)
        notes |= DESIGN_VC_OUTSIDE;
    if (c.Vcc <= 0)
        notes |= DESIGN_VCC_LOW;
    if (c.in_ohms.Rb <= 0)
        notes |= DESIGN_RB_LOW;
    if (c.in_ohms.Rc <= 0)
        notes |= DESIGN_RC_LOW;
    if (c.Hfe <= 0)
        notes |= DESIGN_HFE_LOW;
    if (c.in_ohms.Rc >= 1000.0f * kohm)
        notes |= DESIGN_RC_OHMS;
    if (c.Vbe < 0.4f || c.Vbe > 0.9f)
        notes |= DESIGN_VBE_ODD;

    // How much of a change in Hfe reaches Ic: d(ln Ic) / d(ln Hfe).
    const xf Rb = x_widen(c.in_ohms.Rb), S = Rb / (Rb + (x_widen(c.Hfe) * x_widen(c.in_ohms.Rc)));
    line(x_to_f64(S));
    line(x_to_f64(S * x_widen(10.0f)));
    return notes;
}

}  // extern "C"
