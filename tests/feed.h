// Feeding the console's input from a string, for the conversion tests.
#ifndef BIASCALC_TEST_FEED_H
#define BIASCALC_TEST_FEED_H

#include <cstdio>
#include <string>

#include "console.h"

// Makes s the whole of the console's input.
inline void feed(const std::string &s)
{
    static std::FILE *f = nullptr;
    if (f != nullptr)
        std::fclose(f);
    f = std::tmpfile();
    std::fwrite(s.data(), 1, s.size(), f);
    std::fflush(f);
    std::rewind(f);
    con_set_input(fileno(f));
}

// What is left unread.
inline std::string rest()
{
    std::string r;
    int c;
    while ((c = con_peek(0)) >= 0) {
        r += static_cast<char>(c);
        con_drop(1);
    }
    return r;
}

#endif
