// Feeding a fuzz input to the console: one memory file, rewritten for each
// input, so that every run reads through the real input buffer.
#ifndef BIASCALC_FUZZ_FEED_H
#define BIASCALC_FUZZ_FEED_H

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "console.h"

inline void feed(const uint8_t *data, size_t size)
{
    static int fd = -1;
    if (fd < 0)
        fd = memfd_create("biascalc_fuzz", 0);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size) ||
        lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    con_set_input(fd);
}

#endif
