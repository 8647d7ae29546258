// What the calculator finds when the program starts, whatever the host and
// the order of initialisation:
//  - a host's start-up code may leave the x87 unit at 53-bit precision (as
//    some do): a constructor here starts the calculator so, before every C++
//    initialisation, and the digits must still be those of 64 bits (with 53
//    bits Vcc prints 39082.27);
//  - an initialiser in another file may render a number before main: the
//    powers of ten are there for it (had they been built at start-up, this
//    one could have found them empty and never ended).
#include <cstdio>
#include <string>

#include "bias.h"
#include "console.h"
#include "feed.h"
#include "render.h"

#if defined(__i386__) || defined(__x86_64__)
__attribute__((constructor(101))) static void start_at_53_bits()
{
    unsigned short cw = 0x027F;  // 53-bit precision, round to nearest, masked
    __asm__ volatile("fldcw %0" : : "m"(cw));
}
#endif

static std::string rendered(double v)
{
    char buf[RENDER2_MAX];
    return std::string(buf, render2(v, buf));
}

static const std::string early = rendered(1e20);

int main()
{
    int status = 0;
    if (early != "100000000000000000000.00") {
        std::printf("1e20 rendered before main: %s\n", early.c_str());
        status = 1;
    }

    std::string out;
    con_set_charset(CS_UTF8);
    con_set_sink(&out);
    feed("999 .550259 .043 3163 700 .5495\n999\n");
    dialogue();
    con_set_sink(nullptr);
    if (out.find("     電源電圧は      39082.28Ｖ \n") == std::string::npos) {
        std::printf("started at 53-bit precision, the calculator printed:\n%s", out.c_str());
        status = 1;
    }
    if (status == 0)
        std::printf("at start: 1e20 rendered before main, Vcc 39082.28\n");
    return status;
}
