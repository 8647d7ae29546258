// Forced ahead of the software arithmetic's sources by its portability
// test: first the standard headers that such sources use (the library's own
// use of extensions is then behind us; a source that includes another must
// add it here), then the compiler extensions that a compiler such as MSVC
// lacks, poisoned: naming one is an error.
#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#pragma GCC poison __int128 __int128_t __uint128_t
#pragma GCC poison __builtin_clz __builtin_clzl __builtin_clzll __builtin_ctz __builtin_ctzl __builtin_ctzll
#pragma GCC poison __builtin_popcount __builtin_popcountl __builtin_popcountll __builtin_ffsll
#pragma GCC poison __builtin_add_overflow __builtin_sub_overflow __builtin_mul_overflow
#pragma GCC poison __builtin_expect __builtin_unreachable __builtin_assume_aligned
#pragma GCC poison __attribute__ __typeof__ __extension__ __asm__ asm
