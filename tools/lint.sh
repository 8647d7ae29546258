#!/bin/sh
# Static analysis of the program's sources with clang-tidy (.clang-tidy) and
# cppcheck (tools/cppcheck.supp), in each form the program is built in:
# clang-tidy natively, with the software extended format forced, for
# Windows (mingw-w64's headers) and for the browser (emscripten's, the
# browser's device included); cppcheck checks each form of the #if parts
# by itself.  Any finding fails.
#
# usage: tools/lint.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
need() {  # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 || { echo "static analysis needs $1 (Debian package $2)"; exit 1; }
}
need clang-tidy clang-tidy
need cppcheck cppcheck
need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
need em++ emscripten

cmake --preset lint >/dev/null
native=$(ls src/*.cpp platform/*.cpp arith/*.cpp | grep -v '^platform/conio_web\.cpp$')
web=$(ls src/*.cpp platform/*.cpp arith/*.cpp | grep -v '^platform/conio\.cpp$')

status=0
tidy() {  # tidy FORM FILES CLANG-TIDY-ARGS...: each file by itself, all cores
    form=$1 files=$2
    shift 2
    # shellcheck disable=SC2086  # one file a word
    if ! printf '%s\n' $files | xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p build-lint "$@" \
            > "build-lint/clang-tidy-$form.log" 2>&1; then
        echo "== clang-tidy, $form"
        grep -v 'warnings generated' "build-lint/clang-tidy-$form.log"
        status=1
    fi
}

tidy native "$native"
tidy soft "$native" --extra-arg=-DBIASCALC_SOFT_EXTENDED

# Windows: clang's mingw-w64 target, with the C++ headers that mingw-w64's
# g++ reads.
set -- --extra-arg=--target=x86_64-w64-mingw32
for d in $(x86_64-w64-mingw32-g++-posix -E -x c++ -v /dev/null 2>&1 |
           sed -n '/^#include <\.\.\.> search starts/,/^End of search/p' | grep '^ .*/c++'); do
    set -- "$@" --extra-arg=-isystem"$d"
done
tidy windows "$native" "$@"

# The browser: emscripten's target, headers and options.  It compiles
# without thread-safe statics, for which clang-tidy asks that no header
# define a static with a dynamic initializer; the browser's program has one
# thread, so that question is not asked of it.
set -- --checks=-bugprone-dynamic-static-initializers
for a in $(em++ --cflags); do
    set -- "$@" --extra-arg="$a"
done
tidy browser "$web" "$@"

if ! cppcheck --enable=warning,style,performance,portability --std=c++17 --inline-suppr \
        --suppressions-list=tools/cppcheck.supp --error-exitcode=1 -q -I platform -I src -I arith \
        src platform arith/*.cpp; then
    status=1
fi
[ $status -eq 0 ] && echo "static analysis: clean"
exit $status
