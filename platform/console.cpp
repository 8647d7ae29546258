#include "console.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "render.h"

namespace {

charset cs = CS_UTF8;
bool started = false;

char out[1 << 16];
std::size_t outlen = 0;
char last = '\n';  // the last byte written: the cursor starts on a fresh row
std::string *sink = nullptr;

unsigned char in[1 << 16];
std::size_t inpos = 0, inlen = 0;
bool ineof = false;
int infd = 0;

void write_all(const char *p, std::size_t n)
{
    while (n > 0) {
        ssize_t w = write(1, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            std::fprintf(stderr, "biascalc: cannot write output: %s\n",
                         w < 0 ? std::strerror(errno) : "nothing written");
            _exit(1);
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void put(const char *p, std::size_t n)
{
    if (n == 0)
        return;
    last = p[n - 1];
    if (sink != nullptr) {
        sink->append(p, n);
        return;
    }
    if (outlen + n > sizeof out)
        con_flush();
    if (n > sizeof out) {
        write_all(p, n);
        return;
    }
    std::memcpy(out + outlen, p, n);
    outlen += n;
}

// A text encoded once: the bytes before its conversion, the conversion
// ('c' for "%c", 'f' for "%.2f", 0 for none) and the bytes after it.
struct compiled {
    std::string head, tail;
    const char *fmt = nullptr;
    charset cs = CS_UTF8;
    char conv = 0;
};

// The calculator's texts are constant literals, so a text's address names
// it: each is encoded at its first write and then only copied.
compiled texts[64];

void compile(compiled &t, const char *fmt)
{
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
    t.cs = cs;
    t.head.clear();
    t.tail.clear();
    encode(fmt, static_cast<std::size_t>(head_end - fmt), cs, t.head);
    encode(rest, static_cast<std::size_t>(end - rest), cs, t.tail);
}

const compiled &lookup(const char *fmt)
{
    const std::size_t n = sizeof texts / sizeof texts[0];
    std::size_t h = reinterpret_cast<std::uintptr_t>(fmt) / 8 % n;
    for (std::size_t i = 0; i + 1 < n; i++, h = (h + 1) % n) {
        compiled &t = texts[h];
        if (t.fmt == nullptr) {
            compile(t, fmt);
            return t;
        }
        if (t.fmt == fmt) {
            if (t.cs != cs)
                compile(t, fmt);
            return t;
        }
    }
    compile(texts[h], fmt);  // more texts than slots: the last one is shared
    return texts[h];
}

void finish()
{
    if (last != '\n' && sink == nullptr)
        put("\n", 1);
    con_flush();
}

void start()
{
    if (started)
        return;
    started = true;
    cs = locale_charset();
    std::atexit(finish);
}

// What the old console shows for a character: control codes other than
// these move nothing and show nothing.
bool shows(unsigned char ch)
{
    return (ch >= 0x20 && ch != 0x7F) || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\b' ||
           ch == '\a';
}

enum argkind { ARG_NONE, ARG_CHAR, ARG_DOUBLE };

void print(const char *fmt, argkind kind, int ch, double v)
{
    start();
    const compiled &t = lookup(fmt);
    put(t.head.data(), t.head.size());
    if (t.conv == 'c' && kind == ARG_CHAR && shows(static_cast<unsigned char>(ch))) {
        char c = static_cast<char>(ch);
        put(&c, 1);
    } else if (t.conv == 'f' && kind == ARG_DOUBLE) {
        char num[RENDER2_MAX];
        std::size_t len = render2(v, num);
        put(num, len);
    }
    put(t.tail.data(), t.tail.size());
}

// Makes at least k + 1 bytes available, or reaches the end of input.  Pending
// output goes out first: the user sees the prompt before the read waits.
void fill(std::size_t k)
{
    while (inlen - inpos <= k && !ineof) {
        if (inpos > 0) {
            std::memmove(in, in + inpos, inlen - inpos);
            inlen -= inpos;
            inpos = 0;
        }
        con_flush();
        ssize_t r = read(infd, in + inlen, sizeof in - inlen);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            ineof = true;
        else
            inlen += static_cast<std::size_t>(r);
    }
}

}  // namespace

void con_printf(const char *text) { print(text, ARG_NONE, 0, 0); }
void con_printf(const char *fmt, int ch) { print(fmt, ARG_CHAR, ch, 0); }
void con_printf(const char *fmt, double v) { print(fmt, ARG_DOUBLE, 0, v); }

void con_flush()
{
    if (outlen > 0)
        write_all(out, outlen);
    outlen = 0;
}

int con_peek(std::size_t k)
{
    if (inlen - inpos <= k)
        fill(k);
    return inpos + k < inlen ? in[inpos + k] : -1;
}

void con_drop(std::size_t n)
{
    inpos += n;
}

void con_drop_line()
{
    for (;;) {
        if (inpos == inlen) {
            fill(0);
            if (inpos == inlen)
                return;
        }
        const void *nl = std::memchr(in + inpos, '\n', inlen - inpos);
        if (nl != nullptr) {
            inpos = static_cast<std::size_t>(static_cast<const unsigned char *>(nl) - in) + 1;
            return;
        }
        inpos = inlen;
    }
}

void con_set_input(int fd)
{
    infd = fd;
    inpos = inlen = 0;
    ineof = false;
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
