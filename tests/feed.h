// Feeding the console's input from memory, for the tests, the fuzz targets
// and the benchmarks.  One file serves the whole run, rewritten by each
// feed, so that every read goes through the console's real input buffer and
// a fuzz input costs no new file.
#ifndef BIASCALC_TEST_FEED_H
#define BIASCALC_TEST_FEED_H

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "console.h"

// The feed's file cannot be had or written: says which call failed, and
// why, before the test program stops.
[[noreturn]] inline void feed_fault(const char *call)
{
    std::fprintf(stderr, "the input feed's %s failed: %s\n", call, std::strerror(errno));
    std::abort();
}

// The feed's file, this process's own.  On Windows the C library's tmpfile
// picks a free name, frees it again and only then opens it: two tests
// started in the same moment can get the same file and cut each other's
// input.  There the file is made under a name that stays taken.
inline int feed_open()
{
#ifdef _WIN32
    char dir[MAX_PATH], name[MAX_PATH];
    if (GetTempPathA(sizeof dir, dir) == 0 || GetTempFileNameA(dir, "bcf", 0, name) == 0)
        feed_fault("GetTempFileName");
    int fd = _open(name, _O_RDWR | _O_BINARY | _O_TEMPORARY);
    if (fd < 0)
        feed_fault("open");
    return fd;
#else
    std::FILE *f = std::tmpfile();
    if (f == nullptr)
        feed_fault("tmpfile");
    return fileno(f);
#endif
}

inline int feed_fd()
{
    static int fd = feed_open();
    return fd;
}

// Reads the input that the last feed gave again, from its start.
inline void feed_again()
{
    if (lseek(feed_fd(), 0, SEEK_SET) != 0)
        feed_fault("lseek");
    con_set_input(feed_fd());
}

// Makes the n bytes at p the whole of the console's input.  Written over the
// old input and then cut to length: half the cost of emptying the file first.
inline void feed(const void *p, std::size_t n)
{
    int fd = feed_fd();
    const char *b = static_cast<const char *>(p);
    if (lseek(fd, 0, SEEK_SET) != 0)
        feed_fault("lseek");
    for (std::size_t done = 0; done < n;) {
        auto w = write(fd, b + done, static_cast<unsigned>(n - done));
        if (w <= 0)
            feed_fault("write");
        done += static_cast<std::size_t>(w);
    }
    // Only a file longer than the new input is cut.  (Under wine, the cut
    // of a file of some hundred KB now and then failed with EINVAL when the
    // machine was loaded, so no call is made that is not needed.)
    static std::size_t had = 0;
    if (n < had && ftruncate(fd, static_cast<long>(n)) != 0)
        feed_fault("ftruncate");
    had = n;
    feed_again();
}

inline void feed(const std::string &s) { feed(s.data(), s.size()); }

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
