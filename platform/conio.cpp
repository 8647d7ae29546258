// The console's device on standard input and output.
#include "conio.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <link.h>
#endif

charset conio_open()
{
#ifdef _WIN32
    _setmode(1, _O_BINARY);  // the texts' bytes exactly: no CR added before LF
#endif
    return locale_charset();
}

bool conio_is_terminal(int fd)
{
#ifdef _WIN32
    (void)fd;
    return false;  // a Windows console takes cursor escapes only in a mode we do not set
#else
    const char *term = std::getenv("TERM");
    return isatty(fd) != 0 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
#endif
}

#if defined(_WIN32)
bool conio_read_only(const void *p, std::size_t n)
{
    // A read-only region of the program's own image (not of a library,
    // which could be unloaded and its addresses reused).
    MEMORY_BASIC_INFORMATION m;
    if (VirtualQuery(p, &m, sizeof m) == 0)
        return false;
    auto at = reinterpret_cast<std::uintptr_t>(p);
    auto end = reinterpret_cast<std::uintptr_t>(m.BaseAddress) + m.RegionSize;
    return m.Type == MEM_IMAGE && m.AllocationBase == GetModuleHandleW(nullptr) &&
           (m.Protect == PAGE_READONLY || m.Protect == PAGE_EXECUTE_READ) && n <= end - at;
}
#elif defined(__linux__)
namespace {

// The program's segments that are loaded without write access.
struct span {
    std::uintptr_t lo, hi;
};
span read_only[16];
int read_only_count = -1;

int collect(struct dl_phdr_info *info, std::size_t, void *)
{
    for (int i = 0; i < info->dlpi_phnum && read_only_count < 16; i++) {
        const auto &ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W) == 0) {
            std::uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
            read_only[read_only_count++] = {lo, lo + ph.p_memsz};
        }
    }
    return 1;  // the first object is the program itself: libraries may be unloaded
}

}  // namespace

bool conio_read_only(const void *p, std::size_t n)
{
    if (read_only_count < 0) {
        read_only_count = 0;
        dl_iterate_phdr(collect, nullptr);
    }
    auto at = reinterpret_cast<std::uintptr_t>(p);
    for (int i = 0; i < read_only_count; i++)
        if (at >= read_only[i].lo && at < read_only[i].hi && n <= read_only[i].hi - at)
            return true;
    return false;
}
#else
bool conio_read_only(const void *, std::size_t) { return false; }
#endif

void conio_write(const char *p, std::size_t n)
{
    while (n > 0) {
        auto w = write(1, p, static_cast<unsigned>(n));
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

std::size_t conio_read(int fd, unsigned char *buf, std::size_t n)
{
    for (;;) {
        auto r = read(fd, buf, static_cast<unsigned>(n));
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 ? static_cast<std::size_t>(r) : 0;
    }
}

// With input already there (type-ahead, a file, a full pipe) the output can
// wait for the buffer to fill.
bool conio_would_wait(int fd)
{
#ifdef _WIN32
    (void)fd;
    return true;  // no cheap test for every kind of handle: always show the output first
#else
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
#endif
}
