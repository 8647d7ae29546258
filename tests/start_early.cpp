// What an initialiser in a file of its own finds before main: a number
// rendered, and a cycle solved whose digits are those of 64-bit precision
// only (with 53 bits Vcc prints 39082.27).
#include <string>

#include "bias.h"
#include "console.h"
#include "render.h"

namespace {

std::string rendered(double v)
{
    char buf[RENDER2_MAX];
    return std::string(buf, render2(v, buf));
}

std::string solved()
{
    std::string out;
    con_set_charset(CS_UTF8);
    con_set_sink(&out);
    circuit c = {999, .550259f, .043f, 3163, 700, .5495f};
    solve_and_report(c);
    con_set_sink(nullptr);
    return out;
}

}  // namespace

extern const std::string early_1e20 = rendered(1e20);
extern const std::string early_cycle = solved();
