// What the calculator finds when the program starts, whatever the host and
// the order of initialisation:
//  - a host's start-up code may leave the x87 unit at 53-bit precision (as
//    some do): a constructor here starts the calculator so, before every C++
//    initialisation, and the digits must still be those of 64 bits, in
//    main and in an initialiser of another file (start_early.cpp), which
//    may run before any of the arithmetic's own files (with 53 bits Vcc
//    prints 39082.27);
//  - such an initialiser may render a number: the powers of ten are there
//    for it (had they been built at start-up, it could have found them
//    empty and never ended).
#include <cstdio>
#include <string>

#include "bias.h"
#include "console.h"
#include "feed.h"

#if defined(__i386__) || defined(__x86_64__)
// Priorities up to 100 are the implementation's: this one stands for the
// host's start-up code, before the program's first constructor.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wprio-ctor-dtor"
#endif
__attribute__((constructor(100))) static void start_at_53_bits()
{
    unsigned short cw = 0x027F;  // 53-bit precision, round to nearest, masked
    __asm__ volatile("fldcw %0" : : "m"(cw));
}
#endif

extern const std::string early_1e20, early_cycle;
static const char vcc_line[] = "     電源電圧は      39082.28Ｖ \n";

int main()
{
    int status = 0;
    if (early_1e20 != "100000000000000000000.00") {
        std::printf("1e20 rendered before main: %s\n", early_1e20.c_str());
        status = 1;
    }
    if (early_cycle.find(vcc_line) == std::string::npos) {
        std::printf("solved before main, the calculator printed:\n%s", early_cycle.c_str());
        status = 1;
    }

    std::string out;
    con_set_charset(CS_UTF8);
    con_set_sink(&out);
    feed("999 .550259 .043 3163 700 .5495\n999\n");
    dialogue();
    con_set_sink(nullptr);
    if (out.find(vcc_line) == std::string::npos) {
        std::printf("started at 53-bit precision, the calculator printed:\n%s", out.c_str());
        status = 1;
    }
    if (status == 0)
        std::printf("at start: 1e20 rendered before main, Vcc 39082.28 before main and in it\n");
    return status;
}
