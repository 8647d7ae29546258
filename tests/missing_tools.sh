#!/bin/sh
# The suite on a machine with only a compiler, CMake and GoogleTest, as a
# distribution builds it: a test whose tool is missing is skipped, saying
# so in one line that names the Debian package, and fails instead where
# every test must run (BIASCALC_NO_SKIP).  Checked on a copy of the sources
# configured with GoogleTest and clang++ hidden, and on the scripts and the
# terminal tests of BUILD_DIR with a PATH that lacks their tools.  And a
# golden case added to the sources is a test at the next build, with no
# configuring by hand.
#
# The copy is where others' checkouts may be: under a folder that only its
# owner can enter, in a path with a blank and Japanese, made and built
# under umask 077; there the program alone is built, and its goldens, the
# locale and the set-up test run.
#
# usage: tests/missing_tools.sh SOURCE_DIR BUILD_DIR
set -u
src=$1 build=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
status=0
fail() { echo "FAIL: $*"; status=1; }
. "$src/tools/parallel.sh"

umask 077
mkdir -p "$work/a b/日本語/src" && chmod 700 "$work/a b" || exit 1
copy="$work/a b/日本語"
for f in "$src"/* "$src"/.[!.]*; do
    case ${f##*/} in build*|.git|'.[!.]*') ;; *) cp -R "$f" "$copy/src/" ;; esac
done
# configure NO_SKIP: the copy, in its build folder, with this build's compiler
# and no other program found (clang++ comes out NOTFOUND, as on a machine
# without it).
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
configure() {
    if ! cmake -S "$copy/src" -B "$copy/build" -G "Unix Makefiles" -DBIASCALC_NO_SKIP="$1" \
            -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_MAKE_PROGRAM="$(command -v make)" \
            -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
            -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF -DCMAKE_FIND_USE_SYSTEM_ENVIRONMENT_PATH=OFF \
            > "$work/configure.log" 2>&1; then
        cat "$work/configure.log"
        echo "FAIL: the project does not configure without GoogleTest and clang++"
        exit 1
    fi
}
configure OFF

names() {  # names DIR: the tests of DIR that need clang++
    ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p' | grep _Clang | sort
}
names "$build" > "$work/want"
names "$copy/build" > "$work/got"
[ -s "$work/want" ] || fail "$build has no tests that need clang++"
cmp -s "$work/want" "$work/got" || { fail "without clang++ the tests differ:"; diff "$work/want" "$work/got"; }

# expect WORD: each of those tests is reported WORD (Skipped, Failed),
# its one line naming a package.
expect() {
    for t in googletest_missing $(cat "$work/got"); do
        ctest --test-dir "$copy/build" -R "^$t\$" -V > "$work/out" 2>&1
        if ! grep -q "Test *#.*: $t .*$1" "$work/out" ||
           ! grep -q 'SKIP: .* needs\{0,1\} .* (Debian packages\{0,1\} [a-z]' "$work/out"; then
            fail "$t is not reported $1 naming a package:"; cat "$work/out"
        fi
    done
}
expect Skipped
configure ON
expect Failed

# A golden case of the copy's own: found when the build next checks itself.
cp "$copy/src/tests/golden/plain.in" "$copy/src/tests/golden/zz_added.in"
cp "$copy/src/tests/golden/plain.out" "$copy/src/tests/golden/zz_added.out"
make -C "$copy/build" cmake_check_build_system > "$work/recheck.log" 2>&1 || cat "$work/recheck.log"
ctest --test-dir "$copy/build" -N | grep -q ' golden_utf8_zz_added$' ||
    fail "a golden case added to the sources is not a test after the next build"

# The program, its goldens, the locale and the set-up test, in that folder,
# as BUILD_DIR skips or not.
if grep -q '^BIASCALC_NO_SKIP:BOOL=ON$' "$build/CMakeCache.txt"; then configure ON; else configure OFF; fi
if ! cmake --build "$copy/build" --target biascalc -j "$(parallel_jobs 4)" > "$work/build.log" 2>&1; then
    cat "$work/build.log"
    fail "the program does not build in $copy"
else
    ctest --test-dir "$copy/build" -R '^(golden_.*|sjis_locale|setup)$' -j "$(parallel_jobs 1)" --output-on-failure > "$work/out" 2>&1 ||
        { fail "in $copy:"; cat "$work/out"; }
    grep -q 'golden_sjis_plain .*Passed' "$work/out" || grep -q 'golden_sjis_plain .*Skipped' "$work/out" ||
        { fail "the goldens did not run in $copy"; cat "$work/out"; }
fi

# The scripts and programs of BUILD_DIR with a PATH of the few commands
# they use before they look for their tools: each says SKIP, naming the
# package, and exits 77 (a GoogleTest test: skipped, or failed where every
# test must run).
mkdir "$work/bin"
for c in dirname; do ln -s "$(command -v $c)" "$work/bin/$c"; done
bare() {  # bare WHAT STATUS COMMAND...: COMMAND with that PATH
    what=$1 want=$2
    shift 2
    env PATH="$work/bin" "$@" > "$work/out" 2>&1
    rc=$?
    if [ "$rc" != "$want" ] || ! grep -q 'needs\{0,1\} .* (Debian packages\{0,1\} [a-z]' "$work/out"; then
        fail "$what with its tools missing: status $rc (expected $want), and:"; cat "$work/out"
    fi
}
for host in arm64 win64; do
    bare "the $host suite" 77 /bin/sh "$src/tools/host-suite.sh" "$host" "$work/host-$host"
done
for part in site node chromium firefox; do
    bare "the web suite's $part part" 77 /bin/sh "$src/tools/web-suite.sh" "$part" /bin/true "$work/locale" "$work/web"
done
if [ -x "$build/tests/terminal_tests" ]; then
    if grep -q '^BIASCALC_NO_SKIP:BOOL=ON$' "$build/CMakeCache.txt"; then
        bare "the terminal tests, where every test must run," 1 "$build/tests/terminal_tests" \
            --gtest_filter='Terminal.TwoCyclesLineUp'
    else
        bare "the terminal tests" 0 "$build/tests/terminal_tests" --gtest_filter='Terminal.TwoCyclesLineUp'
        grep -q '^\[  SKIPPED \] Terminal.TwoCyclesLineUp' "$work/out" || fail "the terminal test was not skipped"
    fi
fi
exit $status
