#!/bin/sh
# Builds the web edition with emcmake and runs its tests: the window's rules
# and line input in node, the page in the installed headless Chromium and
# Firefox ESR, its output against the native program's.
#
# usage: tools/web-suite.sh NATIVE_BIASCALC LOCALE_DIR [BUILD_DIR]
#   LOCALE_DIR holds ja_JP.SJIS (the tests' sjis fixture makes it)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
native=$1
locale=$2
dir=${3:-$root/build-web-suite}

need() {  # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 || { echo "the web suite needs $1 (Debian package $2)"; exit 1; }
}
need emcc emscripten
need node nodejs
need npm npm
need chromium chromium
need firefox-esr firefox-esr
NODE_PATH=/usr/share/nodejs node -e "require('acorn')" 2>/dev/null ||
    { echo "the web build needs acorn for node (Debian package node-acorn)"; exit 1; }
fc-list ':lang=ja' family | grep -qi mono ||
    { echo "the web suite needs a Japanese fixed-pitch font (Debian package fonts-noto-cjk)"; exit 1; }

emcmake cmake -S "$root" -B "$dir" >/dev/null
cmake --build "$dir" >/dev/null

# puppeteer-core, pinned; it drives the installed browsers and downloads none.
mkdir -p "$dir/node"
cp "$root/web/package.json" "$root/web/package-lock.json" "$dir/node/"
(cd "$dir/node" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)

node "$root/web/tests/term.test.mjs"
SITE="$dir/web" NODE_DIR="$dir/node/node_modules" NATIVE="$native" LOCALE_DIR="$locale" \
    ARTIFACTS="$dir/artifacts" node "$root/web/tests/page.test.mjs"
echo "screenshots: $dir/artifacts"
