#!/bin/sh
# Builds what the web benchmark compares (the web edition, the native
# software-extended build, a Shift_JIS locale) and runs it:
#   web/bench.sh [BUILD_DIR [BEFORE]]
# With a git revision BEFORE, its site is built too, and the first prompts of
# the two are measured taking turns.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-web-bench}
cmake -S "$root" --preset web -B "$dir/web" >/dev/null
cmake --build "$dir/web" >/dev/null
cmake -S "$root" --preset soft-release -B "$dir/soft" >/dev/null
cmake --build "$dir/soft" -j >/dev/null
mkdir -p "$dir/locale"
[ -d "$dir/locale/ja_JP.SJIS" ] || localedef -c -i ja_JP -f SHIFT_JIS "$dir/locale/ja_JP.SJIS" 2>/dev/null || true
before=
if [ $# -ge 2 ]; then
    rm -rf "$dir/before-src"
    mkdir -p "$dir/before-src"
    git -C "$root" archive "$2" | tar -x -C "$dir/before-src"
    cmake -S "$dir/before-src" --preset web -B "$dir/before" >/dev/null
    cmake --build "$dir/before" >/dev/null
    before=$dir/before/web
fi
node "$root/web/bench.mjs" "$dir/web/web" "$dir/soft/biascalc" "$dir/locale" $before
