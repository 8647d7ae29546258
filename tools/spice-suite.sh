#!/bin/sh
# The SPICE tests: ngspice runs the design section's netlists of random
# stages, and what it prints is held against the section's figures
# (web/tests/spice.test.mjs).  The design module alone is built, with the
# web preset, in a folder of its own.
#
# Where a tool is missing it says so, naming the Debian package, and exits
# 77 (a skip, for the suite that runs it).
#
# usage: tools/spice-suite.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-spice}

need() {  # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 || { echo "SKIP: the SPICE tests run $1 (Debian package $2), which is missing"; exit 77; }
}
need ngspice ngspice
need emcc emscripten
need node nodejs

# Its own flags alone, as the web suite's site (tools/web-suite.sh): those
# of a Debian package's build, in the environment, break emscripten's, and
# a cache that holds them is made afresh.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
fresh=
if grep -Eqs '^CMAKE_(C|CXX|EXE_LINKER|SHARED_LINKER|MODULE_LINKER|STATIC_LINKER)_FLAGS:[A-Z]*=.' "$dir/CMakeCache.txt"; then
    fresh=--fresh
fi
# shellcheck disable=SC2086  # --fresh or nothing
cmake -S "$root" --preset web -B "$dir" $fresh >/dev/null
cmake --build "$dir" --target design_site >/dev/null
SITE="$dir/web" node --test "$root/web/tests/spice.test.mjs"
