// The charset's name in the locale, and the locale's charset.
#include "text.h"

#include <clocale>
#include <cstddef>
#include <cstring>
#ifndef _WIN32
#include <langinfo.h>
#endif

bool is_sjis_name(const char *codeset)
{
    char n[32];
    std::size_t len = 0;
    for (const char *p = codeset; *p != '\0' && len < sizeof n - 1; p++) {
        char ch = *p;
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
            n[len++] = ch;
    }
    n[len] = '\0';
    static const char *const names[] = {"CP932", "MS932", "WINDOWS31J", "MSKANJI", "IBM943",
                                        "IBM932", "CSSHIFTJIS", "CSWINDOWS31J"};
    if (std::strncmp(n, "SHIFTJIS", 8) == 0 || std::strncmp(n, "SJIS", 4) == 0)
        return true;
    for (const char *name : names)
        if (std::strcmp(n, name) == 0)
            return true;
    return false;
}

// (On Windows the console's code page stands for the locale: conio.cpp.)
#ifndef _WIN32
charset locale_charset()
{
    std::setlocale(LC_CTYPE, "");
    return is_sjis_name(nl_langinfo(CODESET)) ? CS_SJIS : CS_UTF8;
}
#endif
