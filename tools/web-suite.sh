#!/bin/sh
# Builds the web edition (the web preset) and runs its tests, in parts that
# the suite runs as tests of their own:
#   site      the site built, with its own flags alone
#   node      in node: the window's rules and line input, the scripts as
#             the oldest engines read them, the texts, the read path, the
#             cycles and the design section's tables against the native
#             program's output
#   chromium  the page in the installed headless Chromium
#   firefox   the page in the installed headless Firefox ESR (Chromium
#             beside it, to decode its screenshots)
#   all       these four in turn
# The browsers are driven by the tests' own driver (web/tests/driver.mjs):
# Debian's packages are all they need, and no network.
#
# Where a tool is missing it says so, naming the Debian package, and exits
# 77 (a skip, for the suite that runs it).
#
# usage: tools/web-suite.sh PART NATIVE_BIASCALC LOCALE_DIR [BUILD_DIR]
#   LOCALE_DIR holds ja_JP.SJIS (the tests' sjis fixture makes it)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: tools/web-suite.sh site|node|chromium|firefox|all NATIVE_BIASCALC LOCALE_DIR [BUILD_DIR]" >&2; exit 2; }
[ $# -ge 3 ] || usage
part=$1
native=$2
locale=$3
dir=${4:-$root/build-web-suite}
case $part in
site|node|chromium|firefox) ;;
all) for p in site node chromium firefox; do sh "$0" "$p" "$native" "$locale" "$dir"; done; exit 0 ;;
*) usage ;;
esac

need() {  # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 || { echo "SKIP: the web suite needs $1 (Debian package $2)"; exit 77; }
}
need_node_module() {  # need_node_module MODULE PACKAGE
    NODE_PATH=/usr/share/nodejs node -e "require('$1')" 2>/dev/null ||
        { echo "SKIP: the web suite needs $1 for node (Debian package $2)"; exit 77; }
}
# Every part needs the site, and what builds it.
need node nodejs
need emcc emscripten
need_node_module acorn node-acorn
case $part in
site) ;;
node)
    need wasm-dis binaryen ;;
chromium|firefox)
    need chromium chromium
    need fc-list fontconfig
    fc-list ':lang=ja' family | grep -qi mono ||
        { echo "SKIP: the web suite needs a Japanese fixed-pitch font (Debian package fonts-noto-cjk)"; exit 77; }
    need pdftotext poppler-utils  # the design section's printout read, its pages as PNG
    need pdftoppm poppler-utils
    if [ "$part" = firefox ]; then
        need firefox-esr firefox-esr
        need_node_module ws node-ws
    fi ;;
esac
if [ "$part" != site ]; then
    [ -f "$locale/ja_JP.SJIS/LC_CTYPE" ] ||
        { echo "SKIP: the web suite needs the tests' Shift_JIS locale, made from the ja_JP source (Debian package locales)"; exit 77; }
    [ -f "$dir/web/biascalc.wasm" ] || { echo "the site is not built in $dir (tools/web-suite.sh site)" >&2; exit 1; }
fi
tests=$root/web/tests
export SITE="$dir/web" NATIVE="$native" LOCALE_DIR="$locale" ARTIFACTS="$dir/artifacts"

case $part in
site)
    # The flags of the build that runs this one (a Debian package's, which
    # dh puts in the environment: -fstack-protector-strong, -fcf-protection,
    # -Wl,-z,relro) are for its own host, and break emscripten's.  A cache
    # that holds such flags (from an older run) is made afresh.
    unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
    fresh=
    if grep -Eqs '^CMAKE_(C|CXX|EXE_LINKER|SHARED_LINKER|MODULE_LINKER|STATIC_LINKER)_FLAGS:[A-Z]*=.' \
            "$dir/CMakeCache.txt"; then
        fresh=--fresh
    fi
    cmake -S "$root" --preset web -B "$dir" $fresh >/dev/null
    cmake --build "$dir" >/dev/null ;;
node)
    node "$tests/term.test.mjs"
    # The scripts as the oldest engines read them: ES2022, identifiers in
    # ASCII; the table of texts made from the calculator's sources.
    NODE_PATH=/usr/share/nodejs node --test "$tests/scripts.test.mjs"
    node --test "$tests/texts.test.mjs"
    # No call through a pointer on the way to a read: the program linked
    # again as the build links it, with its functions' names, and read in
    # text form.
    mkdir -p "$dir/read-path"
    (cd "$dir" && sh -c "$(sed 's| -o web/biascalc.js | -o read-path/biascalc.js --profiling-funcs |' \
        CMakeFiles/biascalc.dir/link.txt)") >/dev/null
    wasm-dis "$dir/read-path/biascalc.wasm" > "$dir/read-path/biascalc.wat"
    node --test "$tests/read_path.test.mjs"
    # shellcheck disable=SC2046  # the waiting imports, one word each
    node "$tests/read_path.mjs" "$dir/read-path/biascalc.wat" \
        $(sed -n 's/^EM_ASYNC_JS([^,]*, *\([A-Za-z_0-9]*\).*/\1/p' "$root/platform/conio_web.cpp")
    # The circuit drawing's reading of the cycles; the design section's
    # tables against the native program.
    node --test "$tests/cycle.test.mjs"
    BIASCALC_BROWSER=none node --test "$tests/design.test.mjs"
    BIASCALC_BROWSER=none node --test "$tests/amp.test.mjs"
    BIASCALC_BROWSER=none PAGE="$dir/biascalc-page.html" node "$tests/single.test.mjs" ;;
chromium|firefox)
    # A browser that cannot start at all says why, once, before its tests.
    node "$tests/browsers.mjs" chromium
    [ "$part" = chromium ] || node "$tests/browsers.mjs" firefox
    export BIASCALC_BROWSER="$part"
    # The driver itself, on pages of its own; then the page.
    node --test "$tests/driver.test.mjs"
    node "$tests/page.test.mjs"
    # The circuit drawing, in Chromium.
    [ "$part" = firefox ] || node "$tests/circuit.test.mjs"
    node --test "$tests/design.test.mjs"
    node --test "$tests/amp.test.mjs"
    # The page as one file, opened from disk.
    PAGE="$dir/biascalc-page.html" node "$tests/single.test.mjs"
    echo "screenshots: $dir/artifacts" ;;
esac
