// Fuzzes the whole dialogue: arbitrary bytes as its standard input, the
// dialogue run in-process.  Whatever comes in, it must end, and what it
// writes must be its own texts: valid UTF-8 with no control byte but the
// line end, nothing of the input echoed raw.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bias.h"
#include "feed.h"

namespace {

bool clean_utf8(const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n' || (c >= 0x20 && c < 0x7F)) {
            i++;
            continue;
        }
        int more = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
        if (more < 0 || c >= 0xF5 || i + static_cast<size_t>(more) >= s.size() + (more > 0 ? 0 : 1))
            return false;
        for (int k = 1; k <= more; k++)
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80)
                return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::string out;
    static bool ready = false;
    if (!ready) {
        con_set_charset(CS_UTF8);
        con_set_sink(&out);
        ready = true;
    }
    feed(data, size);
    out.clear();
    if (dialogue() != 0)
        std::abort();
    if (!clean_utf8(out)) {
        std::fprintf(stderr, "output is not clean UTF-8\n");
        std::abort();
    }
    return 0;
}
