// Fuzzes the design module: arbitrary text as the input of each of its
// calls (a row of cells, the named inputs of the worst case, the pairs and
// the target, a whole batch), the first byte choosing the call.  Whatever
// comes in, each call must end, and what it writes after the dialogue's
// bytes must be records as design-records.h declares them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "design-records.h"

extern "C" {
unsigned char *design_buffer();
std::size_t design_buffer_size();
const char *design_output();
std::size_t design_output_length();
void design_run(std::size_t n);
int design_row(std::size_t n);
int design_worst(std::size_t n);
int design_pairs(std::size_t n);
int design_target(std::size_t n);
}

namespace {

// Each line a declared record with its fields' count.
void check_records(const char *p, std::size_t n)
{
    const char *end = p + n;
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (nl == nullptr)
            std::abort();  // every record ends its line
        const std::string line(p, nl);
        const std::string name = line.substr(0, line.find('\t'));
        std::size_t tabs = 0;
        for (char c : line)
            tabs += c == '\t';
        bool known = false;
        for (const record_kind &k : RECORDS)
            known = known || (name == k.name && tabs == names_in(k.fields));
        if (!known)
            std::abort();
        p = nl + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t n = size - 1 < design_buffer_size() ? size - 1 : design_buffer_size();
    std::memcpy(design_buffer(), data + 1, n);
    int r = 0;
    switch (data[0] % 5) {
    case 0:
        design_run(n);
        return 0;
    case 1:
        r = design_row(n);
        break;
    case 2:
        r = design_worst(n);
        break;
    case 3:
        r = design_pairs(n);
        break;
    default:
        r = design_target(n);
        break;
    }
    const char *out = design_output();
    std::size_t len = design_output_length();
    if (data[0] % 5 == 1) {  // the dialogue's bytes come first, then a NUL
        const char *nul = static_cast<const char *>(std::memchr(out, '\0', len));
        if (nul == nullptr)
            std::abort();
        len -= static_cast<std::size_t>(nul + 1 - out);
        out = nul + 1;
    }
    if (r >= 0 || data[0] % 5 == 1)
        check_records(out, len);
    return 0;
}
