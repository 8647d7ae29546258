#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs the whole test suite there.
#
# usage: tools/sanitize.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build-asan -DBIASCALC_SANITIZE=ON >/dev/null
cmake --build build-asan -j
ctest --test-dir build-asan --output-on-failure -j 4
