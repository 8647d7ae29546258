#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (clang, the sanitize preset's) and runs the whole test suite
# there.
#
# usage: tools/sanitize.sh
#   BIASCALC_NO_SKIP  (environment) ON: a test whose tool is missing fails
#              there instead of being skipped (CI)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset sanitize -DBIASCALC_NO_SKIP="${BIASCALC_NO_SKIP:-OFF}" >/dev/null
cmake --build --preset sanitize -j
ctest --preset sanitize -j 4
