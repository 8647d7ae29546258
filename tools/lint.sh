#!/bin/sh
# Static analysis of the program's sources with clang-tidy (.clang-tidy) and
# cppcheck (tools/cppcheck.supp).  Any finding fails.
#
# usage: tools/lint.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build-lint -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=OFF >/dev/null
# The browser's device is compiled by emscripten only: it is read in the web
# build's own warnings, not here.
sources=$(ls src/*.cpp platform/*.cpp | grep -v '_web\.cpp$')
# shellcheck disable=SC2086
if ! clang-tidy --quiet -p build-lint $sources > build-lint/clang-tidy.log 2>&1; then
    grep -v 'warnings generated' build-lint/clang-tidy.log
    exit 1
fi
cppcheck --enable=warning,style,performance,portability --std=c++17 --inline-suppr \
    --suppressions-list=tools/cppcheck.supp --error-exitcode=1 -q -I platform -I src \
    -i platform/conio_web.cpp src platform
echo "static analysis: clean"
