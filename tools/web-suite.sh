#!/bin/sh
# Builds the web edition (the web preset) and runs its tests: the window's
# rules and line input in node, the page in the installed headless Chromium
# and Firefox ESR, its output against the native program's.
#
# Where a tool is missing, or the npm registry cannot be reached for
# puppeteer-core (it says what failed: no route, TLS, an error status), it
# says so, naming the Debian package, and exits 77 (a skip, for the suite
# that runs it).
#
# usage: tools/web-suite.sh NATIVE_BIASCALC LOCALE_DIR [BUILD_DIR]
#   LOCALE_DIR holds ja_JP.SJIS (the tests' sjis fixture makes it)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
native=$1
locale=$2
dir=${3:-$root/build-web-suite}

need() {  # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 || { echo "SKIP: the web suite needs $1 (Debian package $2)"; exit 77; }
}
need emcc emscripten
need node nodejs
need npm npm
need chromium chromium
need firefox-esr firefox-esr
need wasm-dis binaryen
need fc-list fontconfig
need pdftotext poppler-utils  # the design section's printout read, its pages as PNG
need pdftoppm poppler-utils
NODE_PATH=/usr/share/nodejs node -e "require('acorn')" 2>/dev/null ||
    { echo "SKIP: the web build needs acorn for node (Debian package node-acorn)"; exit 77; }
fc-list ':lang=ja' family | grep -qi mono ||
    { echo "SKIP: the web suite needs a Japanese fixed-pitch font (Debian package fonts-noto-cjk)"; exit 77; }
[ -f "$locale/ja_JP.SJIS/LC_CTYPE" ] ||
    { echo "SKIP: the web suite needs the tests' Shift_JIS locale, made from the ja_JP source (Debian package locales)"; exit 77; }

cmake -S "$root" --preset web -B "$dir" >/dev/null
cmake --build "$dir" >/dev/null

# puppeteer-core, pinned; it drives the installed browsers and downloads none.
# Where npm ci fails and the registry does not answer npm ping either, the
# suite is skipped, saying what npm met on the way (its error's code).
mkdir -p "$dir/node"
cp "$root/web/package.json" "$root/web/package-lock.json" "$dir/node/"
if ! (cd "$dir/node" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null 2>npm.log); then
    if (cd "$dir/node" && npm ping >/dev/null 2>&1); then
        cat "$dir/node/npm.log" >&2
        exit 1
    fi
    code=$(sed -n 's/^npm \(ERR!\|error\) code //p' "$dir/node/npm.log" | head -n 1)
    reason=$(sed -n -e 's/^npm \(ERR!\|error\) .* failed, reason: //p' \
        -e 's/^npm \(ERR!\|error\) \([0-9][0-9][0-9] .*\)/\2/p' "$dir/node/npm.log" | head -n 1)
    case $code in
        E[0-9][0-9][0-9]) what="it answered HTTP ${code#E}" ;;
        ENOTFOUND|EAI_AGAIN) what="its name did not resolve" ;;
        ENETUNREACH|EHOSTUNREACH) what="no route to it" ;;
        ECONNREFUSED) what="it refused the connection" ;;
        ECONNRESET|ETIMEDOUT|ESOCKETTIMEDOUT) what="the connection broke off" ;;
        *CERT*|*TLS*|*SSL*|*SIGNATURE*|*ISSUER*) what="TLS failed" ;;
        *) what="npm ci failed" ;;
    esac
    echo "SKIP: the web suite needs the npm registry, over the network, for puppeteer-core (Debian package npm):" \
        "$what (${code:-no error code}${reason:+: $reason})"
    exit 77
fi

node "$root/web/tests/term.test.mjs"
# The scripts as the oldest engines read them: ES2022, identifiers in ASCII;
# the table of texts made from the calculator's sources.
SITE="$dir/web" NODE_PATH=/usr/share/nodejs node --test "$root/web/tests/scripts.test.mjs"
SITE="$dir/web" node --test "$root/web/tests/texts.test.mjs"

# No call through a pointer on the way to a read: the program linked again as
# the build links it, with its functions' names, and read in text form.
mkdir -p "$dir/read-path"
(cd "$dir" && sh -c "$(sed 's| -o web/biascalc.js | -o read-path/biascalc.js --profiling-funcs |' \
    CMakeFiles/biascalc.dir/link.txt)") >/dev/null
wasm-dis "$dir/read-path/biascalc.wasm" > "$dir/read-path/biascalc.wat"
node --test "$root/web/tests/read_path.test.mjs"
# shellcheck disable=SC2046  # the waiting imports, one word each
node "$root/web/tests/read_path.mjs" "$dir/read-path/biascalc.wat" \
    $(sed -n 's/^EM_ASYNC_JS([^,]*, *\([A-Za-z_0-9]*\).*/\1/p' "$root/platform/conio_web.cpp")
SITE="$dir/web" NODE_DIR="$dir/node/node_modules" NATIVE="$native" LOCALE_DIR="$locale" \
    ARTIFACTS="$dir/artifacts" node "$root/web/tests/page.test.mjs"
# The circuit drawing: its reading of the cycles in node, the page in Chromium.
SITE="$dir/web" NATIVE="$native" LOCALE_DIR="$locale" node --test "$root/web/tests/cycle.test.mjs"
SITE="$dir/web" NODE_DIR="$dir/node/node_modules" NATIVE="$native" LOCALE_DIR="$locale" \
    ARTIFACTS="$dir/artifacts" node "$root/web/tests/circuit.test.mjs"
# The design section: its tables against the native program in node, the
# section in Chromium and Firefox ESR.
SITE="$dir/web" NODE_DIR="$dir/node/node_modules" NATIVE="$native" LOCALE_DIR="$locale" \
    ARTIFACTS="$dir/artifacts" node --test "$root/web/tests/design.test.mjs"
SITE="$dir/web" NODE_DIR="$dir/node/node_modules" ARTIFACTS="$dir/artifacts" node --test "$root/web/tests/amp.test.mjs"
SITE="$dir/web" PAGE="$dir/biascalc-page.html" NODE_DIR="$dir/node/node_modules" ARTIFACTS="$dir/artifacts" node "$root/web/tests/single.test.mjs"
echo "screenshots: $dir/artifacts"
