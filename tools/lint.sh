#!/bin/sh
# Static analysis of the program's sources with clang-tidy (.clang-tidy) and
# cppcheck (tools/cppcheck.supp), in each form the program is built in.
# clang-tidy reads every source natively, then again each that another form
# changes: with the software extended format forced those that reach its
# #if, for Windows (mingw-w64's headers) those with Windows parts and the
# Windows console's own, for the
# browser (emscripten's) every source of the web build, its device and the
# design section's module included, as that build's compile commands list
# them; cppcheck checks each form of the #if parts by itself, and the design
# module beside the rest.  Any finding fails.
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
need node nodejs  # the web build's configuration

cmake --preset lint >/dev/null
cmake --preset lint-web >/dev/null
# The web build's sources, relative to the top.
browser=$(sed -n 's/^ *"file": "\(.*\)"$/\1/p' build-lint-web/compile_commands.json |
          while IFS= read -r f; do echo "${f#"$root"/}"; done | sort -u)
# Those of the design module, which no other form reads.
design=$(echo "$browser" | grep -v '^\(src\|platform\|arith\)/' || true)
native=$(ls src/*.cpp platform/*.cpp arith/*.cpp | grep -v -e '^platform/conio_web\.cpp$' -e '^platform/winconsole\.cpp$')
reaching() {  # reaching WORD: the native sources that, with the headers they include, hold WORD
    for f in $native; do
        # shellcheck disable=SC2046  # the file and its headers, as words
        grep -q -- "$1" $(c++ -MM -I platform -I src -I arith "$f" | sed 's/^[^:]*://' | tr -d '\\') &&
            echo "$f"
    done
}

# tidy FORM BUILD FILES CLANG-TIDY-ARGS...: each file by itself on all
# cores, in the background, with BUILD's compile commands; the findings in
# build-lint/clang-tidy-FORM.log, and build-lint/clang-tidy-FORM.failed if
# there are any.
tidy() {
    form=$1 build=$2 files=$3
    shift 3
    # shellcheck disable=SC2086  # one file a word
    printf '%s\n' $files | xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p "$build" "$@" \
        > "build-lint/clang-tidy-$form.log" 2>&1 || touch "build-lint/clang-tidy-$form.failed"
}
rm -f build-lint/clang-tidy-*

tidy native build-lint "$native" &
tidy soft build-lint "$(reaching BIASCALC_SOFT_EXTENDED)" --extra-arg=-DBIASCALC_FORCE_SOFT_EXTENDED &

# Windows: clang's mingw-w64 target, with the C++ headers that mingw-w64's
# g++ reads.
set -- --extra-arg=--target=x86_64-w64-mingw32
for d in $(x86_64-w64-mingw32-g++-posix -E -x c++ -v /dev/null 2>&1 |
           sed -n '/^#include <\.\.\.> search starts/,/^End of search/p' | grep '^ .*/c++'); do
    set -- "$@" --extra-arg=-isystem"$d"
done
tidy windows build-lint "$(reaching _WIN32) platform/winconsole.cpp" "$@" &

# The browser: emscripten's target, headers and options.  Without
# thread-safe statics (emscripten's) clang-tidy 14 takes each constant of
# format.h, and con_in's declaration, for a static that a header initialises
# at run time.
set -- --checks=-bugprone-dynamic-static-initializers
for a in $(em++ --cflags); do
    set -- "$@" --extra-arg="$a"
done
tidy browser build-lint-web "$browser" "$@" &
wait

status=0
for form in native soft windows browser; do
    if [ -e "build-lint/clang-tidy-$form.failed" ]; then
        echo "== clang-tidy, $form"
        grep -v 'warnings generated' "build-lint/clang-tidy-$form.log"
        status=1
    fi
done
# shellcheck disable=SC2086  # one file a word
if ! cppcheck --enable=warning,style,performance,portability --std=c++17 --inline-suppr \
        --suppressions-list=tools/cppcheck.supp --error-exitcode=1 -q -I platform -I src -I arith \
        src platform arith/*.cpp $design; then
    status=1
fi
[ $status -eq 0 ] && echo "static analysis: clean"
exit $status
