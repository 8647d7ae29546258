// What the x87 backend keeps out of line: the unit's set-up, once for the
// whole program, and the decimal conversion, which every program that reads
// a number calls, so that the static library's linking brings the set-up
// along.  Where the software format is in use, nothing.
#include "xfloat.h"

#ifndef BIASCALC_SOFT_EXTENDED

#include <cstdio>
#include <cstdlib>

// The x87 control word: 64-bit precision, round to nearest, all six
// exceptions masked.  Some hosts start programs at 53-bit precision, which
// changes printed digits.  Set by a constructor of the first priority that
// a program may use (101), which runs before every static initialiser of
// the default priority, in whatever file and order.
__attribute__((constructor(101))) static void x87_set_up()
{
    const unsigned short cw = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

xf x_from_decimal(const char *digits, std::size_t n, long long exp10, bool neg)
{
    char s[X_DECIMAL_MAX + 32];  // and a sign, "e" and the exponent
    int len = std::snprintf(s, sizeof s, "%s%.*se%lld", neg ? "-" : "", static_cast<int>(n), digits, exp10);
    return len > 0 && static_cast<std::size_t>(len) < sizeof s ? std::strtold(s, nullptr) : 0;
}

#endif
