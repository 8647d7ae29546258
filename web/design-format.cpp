// The digits of the design section's figures: the program's two decimals,
// currents to three figures, entries worked out as a person would type
// them, and a resistor's rating.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "design.h"
#include "render.h"

std::string printed(double v)
{
    char b[RENDER2_MAX];
    return std::string(b, render2(v, b));
}

// Three significant digits at least and never fewer than the console's two
// decimals, exactly from the stored float: with two decimals it is the
// console's rendering; with more, rounding it to two gives the console's
// digits, for digits are added while what follows the second decimal reads
// as exactly a half.
std::string fine(double v)
{
    int d = 2;
    const double a = std::fabs(v);
    while (d < 12 && a < std::pow(10.0, 2 - d))
        d++;
    if (d == 2 || !std::isfinite(v))
        return printed(v);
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
        return printed(v);  // zero at these decimals: the console's 0.00
    return b;
}

// Digits m with the point after the first `point` of them (zeros added
// where it falls outside), no trailing zeros after the point.
static std::string positional(bool neg, const std::string &m, int point)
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

// d.ddde±XX as digits and where the point goes.
static std::string positional(const char *e)
{
    std::string m;
    for (const char *c = e; *c != '\0' && *c != 'e'; c++)
        if (*c >= '0' && *c <= '9')
            m += *c;
    return positional(e[0] == '-', m, static_cast<int>(std::strtol(std::strchr(e, 'e') + 1, nullptr, 10)) + 1);
}

// Written without an exponent, as a person types them.
std::string digits(float v)
{
    if (!std::isfinite(v))
        return printed(v);
    char e[32];
    for (int p = 1; p <= 9; p++) {
        std::snprintf(e, sizeof e, "%.*e", p - 1, static_cast<double>(v));
        std::string s = positional(e);
        float back;
        if (number(s, back) && back == v)
            return s;
    }
    return printed(v);  // not reached: nine digits hold every float
}

// Five significant digits, without an exponent; the program reads it as it
// reads any entry.  Five digits are far finer than any part's tolerance.
std::string entry(xf v)
{
    if (!std::isfinite(x_to_f64(v)))
        return printed(x_to_f64(v));
    char e[32];
    std::snprintf(e, sizeof e, "%.4e", x_to_f64(v));
    return positional(e);
}

std::string rating(float ohms)
{
    return ohms >= 1e6f ? digits(ohms / 1e6f) + " MΩ" : ohms >= 1e3f ? digits(ohms / 1e3f) + " KΩ" : digits(ohms) + " Ω";
}

std::string said(const std::string &kohms_text, float ohms)
{
    if (ohms > 0 && ohms < 10)
        return fine(ohms) + " Ω";
    return kohms_text + " KΩ";
}

std::string said(const stage &s, int q)
{
    return said(shown(s, q), at(s.c, q));
}

std::string shown(const stage &s, int q)
{
    if (!s.solved[q])
        return s.text[q];
    return q == RB || q == RC ? printed(kohms(at(s.c, q))) : printed(at(s.c, q));
}
