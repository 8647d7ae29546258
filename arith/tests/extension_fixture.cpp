// What the portability test must refuse: one compiler extension, chosen by
// EXTENSION.
#include <cstdint>

#if EXTENSION == 1
int leading_zeros(std::uint64_t v) { return __builtin_clzll(v); }
#else
unsigned __int128 wide(std::uint64_t a, std::uint64_t b) { return static_cast<unsigned __int128>(a) * b; }
#endif
