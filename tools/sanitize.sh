#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (clang, the sanitize preset's) and runs the whole test suite
# there.
#
# usage: tools/sanitize.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j
ctest --preset sanitize -j 4
