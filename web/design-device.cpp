// The design module's device (conio.h): memory both ways, never a terminal,
// never a wait.  The program reads the input that the page wrote into the
// buffer, or one text at a time, as it reads an entry; what it writes, and
// the records of the module's calls, go to one string.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "conio.h"
#include "console.h"
#include "design-records.h"
#include "design.h"
#include "scan.h"

namespace {

// The device's whole state. The page fills in, and feed() records how much of it counts. The
// console's reads go through src, srclen and srcpos, which stand for that buffer after feed() and
// for one text after number(). Console output and put_record() share out, so their order there is
// the order of the calls. Since all of it is static, a new feed() discards the previous call's
// output.
enum { DESIGN_IN = 1 << 16 };
unsigned char in[DESIGN_IN];
std::size_t inlen = 0;
const unsigned char *src = in;  // what the device reads: the buffer, or one text
std::size_t srclen = 0, srcpos = 0;
std::string out;

// Keeps the pointer and copies nothing, so the bytes must outlive the reading.
void from(const unsigned char *p, std::size_t n)
{
    src = p;
    srclen = n;
    srcpos = 0;
    con_set_input(0);
}

}  // namespace

charset conio_open() { return CS_SJIS; }

bool conio_is_terminal(int) { return false; }

void conio_write(const char *p, std::size_t n) { out.append(p, n); }

// srcpos never passes srclen, so the subtraction cannot wrap. With 10 bytes, 8 of them read and n
// = 4, it gives 2, then 0 at the end.
std::size_t conio_read(int, unsigned char *buf, std::size_t n)
{
    std::size_t k = srclen - srcpos < n ? srclen - srcpos : n;
    std::memcpy(buf, src + srcpos, k);
    srcpos += k;
    return k;
}

bool conio_would_wait(int) { return false; }

unsigned char *input_buffer() { return in; }

std::size_t input_room() { return sizeof in; }

std::string &output() { return out; }

void feed(std::size_t n)
{
    inlen = n < sizeof in ? n : sizeof in;  // the page writes no more
    out.clear();
    con_set_sink(&out);
    con_set_charset(CS_SJIS);
    from(in, inlen);
}

// Reads the buffer itself, not src, so number() does not disturb it. Blank lines are kept and a
// final newline adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines()
{
    std::vector<std::string> v;
    std::size_t from = 0;
    while (from < inlen) {
        const unsigned char *nl = static_cast<const unsigned char *>(std::memchr(in + from, '\n', inlen - from));
        const std::size_t end = nl != nullptr ? static_cast<std::size_t>(nl - in) : inlen;
        v.emplace_back(reinterpret_cast<const char *>(in + from), end - from);
        from = end + 1;
    }
    return v;
}

// The line is static because src still points into it after the return. The device is left on this
// text, not put back on the fed input.
bool number(const std::string &t, float &v)
{
    static std::string line;
    line = t + '\n';
    from(reinterpret_cast<const unsigned char *>(line.data()), line.size());
    return con_scanf("%f", &v) == 1;
}

// Each name of a list, in order.
static std::vector<std::string> names(const char *list)
{
    std::vector<std::string> v;
    for (const char *p = list; *p != '\0';) {
        const std::size_t n = std::strcspn(p, " ");
        if (n > 0)
            v.emplace_back(p, n);
        // Steps over one blank at most, never the terminator; a run of blanks yields no empty
        // names.
        p += n + (p[n] == ' ' ? 1 : 0);
    }
    return v;
}

// Needs feed() first. The parameter hides the buffer of the same name, which lines() still reads.
// Fields may come in any order, but each exactly once; repeated names may come any number of
// times, or not at all. On false, the inputs may be partly filled.
bool named(const char *call, inputs &in)
{
    const input_kind *k = nullptr;
    for (const input_kind &i : INPUTS)
        if (std::strcmp(i.call, call) == 0)
            k = &i;
    if (k == nullptr)
        return false;
    in = {};
    in.names = names(k->fields);
    const std::vector<std::string> repeated = names(k->repeated);
    in.texts.resize(in.names.size());
    std::vector<bool> seen(in.names.size());
    for (const std::string &l : lines()) {
        const std::size_t tab = l.find('\t');
        if (tab == std::string::npos)
            return false;
        // Only the first tab parts name from text; later ones stay in the text.
        const std::string name = l.substr(0, tab), text = l.substr(tab + 1);
        std::size_t f = 0;
        while (f < in.names.size() && in.names[f] != name)
            f++;
        // A field given twice fails both this test and the next, and so refuses the whole input.
        if (f < in.names.size() && !seen[f]) {
            seen[f] = true;
            in.texts[f] = text;
        } else if (f == in.names.size() && std::find(repeated.begin(), repeated.end(), name) != repeated.end()) {
            in.more_names.push_back(name);
            in.more_texts.push_back(text);
        } else {
            return false;
        }
    }
    for (bool s : seen)
        if (!s)
            return false;
    in.values.resize(in.texts.size());
    in.more_values.resize(in.more_texts.size());
    for (std::size_t i = 0; i < in.texts.size(); i++)
        if (!number(in.texts[i], in.values[i]))
            return false;
    for (std::size_t i = 0; i < in.more_texts.size(); i++)
        if (!number(in.more_texts[i], in.more_values[i]))
            return false;
    return true;
}

static std::size_t field(const inputs &in, const char *name)
{
    for (std::size_t i = 0; i < in.names.size(); i++)
        if (in.names[i] == name)
            return i;
    conio_fault("an input that its call does not declare");
}

const std::string &inputs::text(const char *name) const { return texts[field(*this, name)]; }

float inputs::value(const char *name) const { return values[field(*this, name)]; }

// In the order of the input's lines; empty if the name never came.
std::vector<std::string> inputs::texts_of(const char *name) const
{
    std::vector<std::string> v;
    for (std::size_t i = 0; i < more_names.size(); i++)
        if (more_names[i] == name)
            v.push_back(more_texts[i]);
    return v;
}

std::vector<float> inputs::values_of(const char *name) const
{
    std::vector<float> v;
    for (std::size_t i = 0; i < more_names.size(); i++)
        if (more_names[i] == name)
            v.push_back(more_values[i]);
    return v;
}

void put_record(const char *name, const std::string *fields, std::size_t n)
{
    out += name;
    for (std::size_t i = 0; i < n; i++) {
        out += '\t';
        // A text echoed from the input is a field still: what would part
        // fields or records, or end the output, a blank.
        for (char c : fields[i])
            out += c == '\t' || c == '\n' || c == '\r' || c == '\0' ? ' ' : c;
    }
    out += '\n';
}

// q must be 0 to 5, in the order that stage_of() takes its values.
float at(const circuit &c, int q)
{
    const float v[6] = {c.Vcc, c.Vc, c.in_ohms.Rb, c.in_ohms.Rc, c.Hfe, c.Vbe};
    return v[q];
}

void solve(stage &s)
{
    // Flushed before the mark, so that earlier output still pending is not cut off with the
    // report.
    con_flush();
    const std::size_t mark = out.size();
    solve_and_report(s.c);
    // Flushed again, so that the whole report is in the string when it is cut back to the mark.
    con_flush();
    out.resize(mark);
    currents(s.c, s.Ic, s.Ib);
}

void stage_of(const std::string (&text)[6], const float (&v)[6], stage &s)
{
    s.c = {v[0], v[1], v[2], v[3], v[4], v[5]};
    for (int q = 0; q < 6; q++) {
        s.text[q] = text[q];
        // Judged from the entry, not from s.c, which holds the solved value afterwards.
        s.solved[q] = v[q] == MARKER;
    }
    solve(s);
}

// At the first text that is no number it returns false, with the stage untouched.
bool read_stage(const std::string (&text)[6], stage &s)
{
    float v[6];
    for (int q = 0; q < 6; q++)
        if (!number(text[q], v[q]))
            return false;
    stage_of(text, v, s);
    return true;
}
