#!/bin/sh
# The suite on a machine without GoogleTest and clang++: configured here with
# both hidden, the tests that need clang++ are the same as in BUILD_DIR, and
# they and the stand-in for the GoogleTest ones each fail naming the Debian
# package to install.  Nothing is built.
#
# usage: tests/missing_tools.sh SOURCE_DIR BUILD_DIR
set -u
src=$1 build=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
status=0
fail() { echo "FAIL: $*"; status=1; }

if ! cmake -S "$src" -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DBIASCALC_CLANGXX=OFF \
        > "$work/configure.log" 2>&1; then
    cat "$work/configure.log"
    echo "FAIL: the project does not configure without GoogleTest and clang++"
    exit 1
fi

names() {  # names DIR: the tests of DIR that need clang++
    ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p' | grep _Clang | sort
}
names "$build" > "$work/want"
names "$work/build" > "$work/got"
[ -s "$work/want" ] || fail "$build has no tests that need clang++"
cmp -s "$work/want" "$work/got" || { fail "without clang++ the tests differ:"; diff "$work/want" "$work/got"; }

for t in googletest_missing $(cat "$work/got"); do
    ctest --test-dir "$work/build" -R "^$t\$" --output-on-failure > "$work/out" 2>&1
    if ! grep -q "Test *#.*: $t .*Failed" "$work/out" || ! grep -q '(Debian packages\{0,1\} [a-z]' "$work/out"; then
        fail "$t does not fail naming a package:"; cat "$work/out"
    fi
done
exit $status
