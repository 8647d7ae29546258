#include "console.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "conio.h"
#include "render.h"

namespace {

charset cs = CS_UTF8;
bool started = false;

// Output: one buffer, written when full and before a read that would wait.
char out[1 << 16];
std::size_t outlen = 0;
char flushed_last = '\n';  // the last byte written out: the cursor starts on a fresh row
std::string *sink = nullptr;

// On a terminal the console follows the old console's cursor column, so that
// after each Greek letter, which a terminal may draw one column wide or two,
// it can put the cursor where the old console had it.
bool on_terminal = false;
bool typed_at_terminal = false;  // the input is typed there, and echoed
int col = 1;                     // from 1; 81 once the 80th column is written

unsigned char in[1 << 16];
static_assert(CON_PEEK_MAX < sizeof in, "the buffer holds what con_peek may look at");
bool ineof = false;
int infd = 0;

// Output goes to the sink at once, or into the buffer, written out as it
// fills.  Kept out of put, whose usual case then needs no registers saved.
__attribute__((noinline)) void put_slowly(const char *p, std::size_t n)
{
    if (sink != nullptr) {
        sink->append(p, n);
        return;
    }
    while (n > sizeof out - outlen) {
        std::size_t k = sizeof out - outlen;
        std::memcpy(out + outlen, p, k);
        outlen += k;
        p += k;
        n -= k;
        con_flush();
    }
    std::memcpy(out + outlen, p, n);
    outlen += n;
}

// The usual case: no sink, and room in the buffer.
void put(const char *p, std::size_t n)
{
    if (sink != nullptr || n > sizeof out - outlen) {
        put_slowly(p, n);
        return;
    }
    std::memcpy(out + outlen, p, n);
    outlen += n;
}

void finish()
{
    char last = outlen > 0 ? out[outlen - 1] : flushed_last;
    if (last != '\n' && sink == nullptr)
        put("\n", 1);
    con_flush();
}

void start()
{
    if (started)
        return;
    started = true;
    cs = conio_open();
    on_terminal = conio_is_terminal(1);
    typed_at_terminal = on_terminal && conio_is_terminal(infd);
    std::atexit(finish);
}

// The old console's cursor over text in charset c: rows of 80 columns, a
// two-column character never split across two rows; of the control
// characters only these move it.
void advance(const char *p, std::size_t n, charset c)
{
    for (const char *end = p + n; p < end;) {
        unsigned char b = static_cast<unsigned char>(*p);
        int w = 1;
        if (c == CS_UTF8) {
            w = old_columns(next_char(p, end));
        } else {
            w = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
            p += end - p >= w ? w : end - p;
        }
        if (b == '\n' || b == '\r') {
            col = 1;
        } else if (b == '\t') {
            col = col > 80 ? 9 : (col - 1) / 8 * 8 + 9;
        } else if (b == '\b') {
            col = col > 1 ? col - 1 : 1;
        } else if (b >= 0x20 && b != 0x7F) {
            if (col + w - 1 > 80)
                col = 1;
            col += w;
        }
    }
}

// What the old console shows of a character written by "%c": control codes
// other than these move nothing and show nothing.
bool shows(int ch)
{
    return (ch >= 0x20 && ch != 0x7F) || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\b' ||
           ch == '\a';
}

// Writes what the text's conversion makes of its argument into dst and
// answers its length, at most RENDER2_MAX.
std::size_t convert(con_conv conv, int ch, double v, char *dst)
{
    if (conv == CONV_FIXED2)
        return render2(v, dst);
    if (conv != CONV_CHAR)
        return 0;
    // One byte that is the same character in both charsets.
    if (ch < 0 || ch > 0x7F)
        conio_fault("\"%c\" takes an ASCII character");
    if (!shows(ch))
        return 0;
    *dst = static_cast<char>(ch);
    return 1;
}

// On a terminal, a text goes out in pieces: after each Greek letter (and the
// blank that UTF-8 gives it) the cursor goes to the old console's column,
// by CHA (ESC [ n G): a terminal that drew the letter one column wide then
// skips the second, one that drew it two stays.  The column is counted
// over the Shift_JIS form, which is what the old console was given.
struct walk {
    const con_form &o, &j;  // the form written, and the Shift_JIS form
    std::size_t op, jp;      // how far each has been written
};

void write_upto(walk &w, std::size_t o_end, std::size_t j_end)
{
    put(w.o.bytes + w.op, o_end - w.op);
    advance(w.j.bytes + w.jp, j_end - w.jp, CS_SJIS);
    w.op = o_end;
    w.jp = j_end;
}

void write_moving(const con_text &t, const char *num, std::size_t numlen)
{
    walk w = {t.form[cs], t.form[CS_SJIS], 0, 0};
    bool converted = false;
    for (std::size_t i = 0; i <= t.greeks; i++) {
        std::size_t o_mark = i < t.greeks ? w.o.greek[i] : w.o.len;
        // The conversion at a Greek letter's end comes after its cursor move.
        if (!converted && (w.o.at < o_mark || i == t.greeks)) {
            write_upto(w, w.o.at, w.j.at);
            put(num, numlen);
            advance(num, numlen, CS_SJIS);
            converted = true;
        }
        if (i == t.greeks)
            break;
        write_upto(w, o_mark, w.j.greek[i]);
        if (col <= 80) {
            char cha[16];
            int len = std::snprintf(cha, sizeof cha, "\x1b[%dG", col);
            put(cha, static_cast<std::size_t>(len));
        }
    }
    write_upto(w, w.o.len, w.j.len);
}

// Makes at least k + 1 bytes available, or reaches the end of input.
void fill(std::size_t k)
{
    while (static_cast<std::size_t>(con_in.end - con_in.pos) <= k && !ineof) {
        std::size_t left = static_cast<std::size_t>(con_in.end - con_in.pos);
        std::memmove(in, con_in.pos, left);
        con_in.pos = in;
        con_in.end = in + left;
        if (outlen > 0 && conio_would_wait(infd))
            con_flush();
        std::size_t r = conio_read(infd, in + left, sizeof in - left);
        if (r == 0) {
            ineof = true;
        } else {
            // The terminal echoed the typed line where the cursor stood.
            if (typed_at_terminal)
                advance(reinterpret_cast<const char *>(con_in.end), r, cs);
            con_in.end += r;
        }
    }
}

}  // namespace

// Every text goes out here, by put: whole, its conversion's output in its
// place, or on a terminal in the pieces that keep the old console's cursor.
void con_write(const con_text &t, int ch, double v)
{
    start();
    char num[RENDER2_MAX];
    const std::size_t numlen = convert(t.conv, ch, v, num);
    if (on_terminal && sink == nullptr) {
        write_moving(t, num, numlen);
        return;
    }
    const con_form &f = t.form[cs];
    put(f.bytes, f.at);
    put(num, numlen);
    put(f.bytes + f.at, f.len - f.at);
}

void con_flush()
{
    if (outlen > 0) {
        conio_write(out, outlen);
        flushed_last = out[outlen - 1];
    }
    outlen = 0;
}

con_inbuf con_in = {in, in};

// For every device: the line goes to standard error (in a browser, its
// console), and the program stops there.
void conio_fault(const char *what)
{
    std::fprintf(stderr, "biascalc: %s\n", what);
    std::abort();
}

void con_peek_too_far() { conio_fault("con_peek looks too far ahead"); }

int con_peek_more(std::size_t k)
{
    fill(k);
    return k < static_cast<std::size_t>(con_in.end - con_in.pos) ? con_in.pos[k] : -1;
}

void con_drop_line()
{
    for (;;) {
        if (con_in.pos == con_in.end) {
            fill(0);
            if (con_in.pos == con_in.end)
                return;
        }
        const void *nl = std::memchr(con_in.pos, '\n', static_cast<std::size_t>(con_in.end - con_in.pos));
        if (nl != nullptr) {
            con_in.pos = static_cast<const unsigned char *>(nl) + 1;
            return;
        }
        con_in.pos = con_in.end;
    }
}

void con_set_input(int fd)
{
    infd = fd;
    con_in.pos = con_in.end = in;
    ineof = false;
    typed_at_terminal = on_terminal && conio_is_terminal(fd);
}

void con_set_sink(std::string *s)
{
    con_flush();
    sink = s;
}

void con_set_charset(charset c)
{
    start();
    cs = c;
}
