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

// What the fast path may fill of the buffer: all of it, or nothing where a
// text must go the slow way (to a sink, or to a terminal).
std::size_t cap = sizeof out;
void set_cap() { cap = on_terminal || sink != nullptr ? 0 : sizeof out; }

unsigned char in[1 << 16];
bool ineof = false;
int infd = 0;

void put(const char *p, std::size_t n)
{
    if (sink != nullptr) {
        sink->append(p, n);
        return;
    }
    while (n > 0) {
        if (outlen == sizeof out)
            con_flush();
        std::size_t k = n < sizeof out - outlen ? n : sizeof out - outlen;
        std::memcpy(out + outlen, p, k);
        outlen += k;
        p += k;
        n -= k;
    }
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
    set_cap();
    std::atexit(finish);
}

// A text encoded once: the bytes before its conversion, the conversion
// ('c' for "%c", 'f' for "%.2f", 0 for none) and the bytes after it.
struct compiled {
    const char *fmt = nullptr;  // where the caller keeps the text
    std::string text;           // what it held: the text is known by this
    std::string head, tail;     // each padded with 32 bytes, to be read in whole blocks
    std::size_t hl = 0, tl = 0;
    std::size_t text_hl = 0, text_rest = 0;  // in text: where the conversion starts, where it ends
    std::size_t room = 0;    // what a write of it may take of the buffer
    bool constant = false;   // kept in the program's read-only image
    char conv = 0;
};

// The calculator's texts are constant literals, so a text is looked for at
// its address.  A literal there cannot change; any other text is known by
// its content: a caller that writes another text into the same buffer gets
// that text encoded afresh.
compiled texts[128];

void compile(compiled &t, const char *fmt)
{
    start();
    const char *end = fmt + std::strlen(fmt);
    const char *pct = std::strchr(fmt, '%');
    const char *head_end = end;
    const char *rest = end;
    t.conv = 0;
    if (pct != nullptr && pct[1] == 'c') {
        t.conv = 'c';
        head_end = pct;
        rest = pct + 2;
    } else if (pct != nullptr && std::strncmp(pct, "%.2f", 4) == 0) {
        t.conv = 'f';
        head_end = pct;
        rest = pct + 4;
    }
    t.fmt = fmt;
    t.text_hl = static_cast<std::size_t>(head_end - fmt);
    t.text_rest = static_cast<std::size_t>(rest - fmt);
    t.constant = conio_read_only(fmt, static_cast<std::size_t>(end - fmt) + 1);
    t.text.assign(fmt, end);
    t.head.clear();
    t.tail.clear();
    encode(fmt, t.text_hl, cs, t.head);
    encode(rest, static_cast<std::size_t>(end - rest), cs, t.tail);
    t.hl = t.head.size();
    t.tl = t.tail.size();
    t.head.append(32, '\0');
    t.tail.append(32, '\0');
    t.room = t.hl + RENDER2_MAX + t.tl + 32;
}

const compiled &lookup(const char *fmt)
{
    const std::size_t n = sizeof texts / sizeof texts[0];  // a power of two
    // Literals lie close together: a multiplicative hash spreads them.
    std::size_t h = static_cast<std::size_t>(
        (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(fmt)) * 0x9E3779B97F4A7C15u) >> 57);
    for (std::size_t i = 0; i < n; i++, h = (h + 1) % n) {
        compiled &t = texts[h];
        if (t.fmt == fmt) {
            // strcmp stops at the first difference: it reads no further
            // into the caller's text than that text goes.
            if (!t.constant && std::strcmp(fmt, t.text.c_str()) != 0)
                compile(t, fmt);
            return t;
        }
        if (t.fmt == nullptr) {
            compile(t, fmt);
            return t;
        }
    }
    compile(texts[h], fmt);  // more texts than slots: this one takes a slot over
    return texts[h];
}

// What the old console shows for a character: control codes other than
// these move nothing and show nothing.
bool shows(unsigned char ch)
{
    return (ch >= 0x20 && ch != 0x7F) || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\b' ||
           ch == '\a';
}

enum argkind { ARG_NONE, ARG_CHAR, ARG_DOUBLE };

// Copies n bytes in whole 32-byte blocks, which the compiler does in a few
// vector moves; src and dst have room for the last block's overrun.
char *copy_blocks(char *dst, const char *src, std::size_t n)
{
    char *end = dst + n;
    for (; dst < end; dst += 32, src += 32)
        std::memcpy(dst, src, 32);
    return end;
}

// Writes what the text's conversion makes of the argument into dst (room
// for RENDER2_MAX bytes) and answers its length.
std::size_t convert(const compiled &t, argkind kind, int ch, double v, char *dst)
{
    if (t.conv == 'f' && kind == ARG_DOUBLE)
        return render2(v, dst);
    if (t.conv == 'c' && kind == ARG_CHAR && shows(static_cast<unsigned char>(ch))) {
        *dst = static_cast<char>(ch);
        return 1;
    }
    return 0;
}

// The old console's cursor over one character: rows of 80 columns, a
// two-column character never split across two rows.
void advance(std::uint32_t cp)
{
    if (cp == '\n' || cp == '\r')
        col = 1;
    else if (cp == '\t')
        col = col > 80 ? 9 : (col - 1) / 8 * 8 + 9;
    else if (cp == '\b')
        col = col > 1 ? col - 1 : 1;
    else if (cp >= 0x20 && cp != 0x7F) {
        int w = old_columns(cp);
        if (col + w - 1 > 80)
            col = 1;
        col += w;
    }
}

void advance_over(const char *p, std::size_t n)
{
    for (const char *end = p + n; p < end;)
        advance(next_char(p, end));
}

// Writes part of a text on a terminal, character by character; after each
// Greek letter (and the blank that UTF-8 gives it) the cursor goes to the
// old console's column, by CHA (ESC [ n G): a terminal that drew the letter
// one column wide then skips the second, one that drew it two stays.
void put_moving(const char *p, std::size_t n)
{
    std::string bytes;
    for (const char *end = p + n; p < end;) {
        const char *at = p;
        std::uint32_t cp = next_char(p, end);
        bytes.clear();
        encode(at, static_cast<std::size_t>(p - at), cs, bytes);
        put(bytes.data(), bytes.size());
        advance(cp);
        if (is_greek(cp) && col <= 80) {
            char cha[16];
            int len = std::snprintf(cha, sizeof cha, "\x1b[%dG", col);
            put(cha, static_cast<std::size_t>(len));
        }
    }
}

void print_slow(const compiled &t, argkind kind, int ch, double v)
{
    char num[RENDER2_MAX];
    std::size_t numlen = convert(t, kind, ch, v, num);
    if (!on_terminal || sink != nullptr) {
        put(t.head.data(), t.hl);
        put(num, numlen);
        put(t.tail.data(), t.tl);
        return;
    }
    put_moving(t.text.data(), t.text_hl);
    put(num, numlen);
    advance_over(num, numlen);
    put_moving(t.text.data() + t.text_rest, t.text.size() - t.text_rest);
}

// The one way a text goes out.  The usual case goes straight into the
// buffer, with one test of the room.
inline void print(const char *fmt, argkind kind, int ch, double v)
{
    const compiled &t = lookup(fmt);
    if (outlen + t.room > cap) {
        print_slow(t, kind, ch, v);
        return;
    }
    char *p = copy_blocks(out + outlen, t.head.data(), t.hl);
    if (t.conv != 0) {
        p += convert(t, kind, ch, v, p);
        p = copy_blocks(p, t.tail.data(), t.tl);
    }
    outlen = static_cast<std::size_t>(p - out);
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
                advance_over(reinterpret_cast<const char *>(con_in.end), r);
            con_in.end += r;
        }
    }
}

}  // namespace

void con_printf(const char *text) { print(text, ARG_NONE, 0, 0); }
void con_printf(const char *fmt, int ch) { print(fmt, ARG_CHAR, ch, 0); }
void con_printf(const char *fmt, double v) { print(fmt, ARG_DOUBLE, 0, v); }

void con_flush()
{
    if (outlen > 0) {
        conio_write(out, outlen);
        flushed_last = out[outlen - 1];
    }
    outlen = 0;
}

con_inbuf con_in = {in, in};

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
    set_cap();
}

void con_set_charset(charset c)
{
    start();
    if (c != cs) {
        for (compiled &t : texts)
            t.fmt = nullptr;  // encoded for the other charset
    }
    cs = c;
}
