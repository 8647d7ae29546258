#!/bin/sh
# Builds biascalc and its test suite for another host, as the preset of that
# name configures it, and runs the suite:
#   soft   natively, with the software extended format forced
#   arm64  ARM64 Linux, cross-built, the tests under qemu-user
#   win64  Windows x86-64, cross-built, the tests under wine; the zip with
#          the page as one file, from a web build of its own (BUILD_DIR-web)
#
# Where the cross compiler or the emulator is missing it says so, naming the
# Debian package, and exits 77 (a skip, for the suite that runs it).
#
# usage: tools/host-suite.sh soft|arm64|win64 [BUILD_DIR]
#   BUILD_DIR  the preset's own (build-HOST) unless given
#   BIASCALC_NO_SKIP  (environment) ON: that build's skips fail too, as in
#              the build whose suite runs this one
#   DEB_BUILD_OPTIONS (environment) parallel=N: N jobs to build and to test
set -eu
host=$1
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${2:-$root/build-$host}
. "$root/tools/parallel.sh"
# The flags of the build that runs this one (a Debian package's, which dh
# puts in the environment) are for its own host, not for these: each build
# here takes its own, from its preset and dpkg-buildflags.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS

need() {  # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 || [ -x "$1" ] ||
        { echo "SKIP: the $host suite needs $1 (Debian package $2)"; exit 77; }
}
case $host in
soft) ;;
arm64)
    need aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
    need qemu-aarch64 qemu-user ;;
win64)
    need x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
    command -v wine >/dev/null 2>&1 || need /usr/lib/wine/wine64 wine64 ;;
*) echo "unknown host $host"; exit 2 ;;
esac

page=
if [ "$host" = win64 ]; then
    # The zip's page as one file, from a web build of its own beside this one.
    if command -v emcc >/dev/null 2>&1 && command -v node >/dev/null 2>&1 &&
       NODE_PATH=/usr/share/nodejs node -e "require('acorn')" 2>/dev/null; then
        cmake -S "$root" --preset web -B "$dir-web" >/dev/null
        cmake --build "$dir-web" -j $(parallel_jobs '') >/dev/null
        page=$dir-web/biascalc-page.html
    elif [ "${BIASCALC_NO_SKIP:-OFF}" = ON ]; then
        echo "SKIP: the zip's page needs emcc and acorn for node (Debian packages emscripten node-acorn)"
        exit 77
    else
        echo "the zip is made without its page: that needs emcc and acorn for node (Debian packages emscripten node-acorn)"
    fi
fi
cmake -S "$root" --preset "$host" -B "$dir" -DBIASCALC_NO_SKIP="${BIASCALC_NO_SKIP:-OFF}" \
    ${page:+"-DBIASCALC_PAGE=$page"} >/dev/null
if [ "$host" = win64 ]; then
    # The wine prefix, made once before the tests start wine in parallel,
    # and its server kept running until they end: a server that a test
    # started would have that test's bound on the size of a file
    # (golden.sh), under which it cannot save the registry and wine 10's
    # crashes.  wine without TMPDIR, which makes wine 10 abort
    # (tests/CMakeLists.txt).
    wine=$(command -v wine || echo /usr/lib/wine/wine64)
    server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
    # (the build's own prefix, as tests/CMakeLists.txt chose it)
    prefix=$(sed -n 's/^BIASCALC_WINEPREFIX:INTERNAL=//p' "$dir/CMakeCache.txt")
    in_prefix() { env -u TMPDIR WINEPREFIX="$prefix" WINEDEBUG=-all "$@"; }
    in_prefix "$wine" wineboot --init >/dev/null 2>&1 || true
fi
cmake --build "$dir" -j $(parallel_jobs '') >/dev/null
if [ "$host" = win64 ]; then
    # After the build: GoogleTest's discovery waits for the end of all that
    # holds its output, wine's own processes included.  Those start here,
    # with their output nowhere.
    in_prefix "$server" -w
    in_prefix "$server" -p60  # not for ever, if this is killed
    trap 'in_prefix "$server" -k' EXIT
    in_prefix "$wine" wineboot >/dev/null 2>&1 || true
fi
ctest --test-dir "$dir" --output-on-failure -j "$(parallel_jobs 4)"
