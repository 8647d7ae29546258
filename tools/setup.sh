#!/bin/sh
# Installs the Debian packages that the build and the whole test suite need,
# only those that are missing, on Debian 12 or 13 or a like Ubuntu.  As root it
# runs apt-get itself, otherwise through sudo when that needs no password;
# where neither can, it prints the one apt-get line to run and stops with
# status 1.  With everything present it installs nothing and says nothing.
#
# usage: tools/setup.sh [-n] [ci]
#   -n  only print what would be installed
#   ci  also the tools of CI's analysis steps and the benchmarks
set -eu

dry=
with_ci=
for a in "$@"; do
    case $a in
    -n) dry=1 ;;
    ci) with_ci=1 ;;
    *) echo "usage: tools/setup.sh [-n] [ci]" >&2; exit 2 ;;
    esac
done

# The suite's packages, with what needs them.
packages="
googletest libgtest-dev
clang
locales
tmux
g++-aarch64-linux-gnu qemu-user
g++-mingw-w64-x86-64 wine64
emscripten node-acorn chromium firefox-esr fonts-noto-cjk
node-ws
xvfb xterm xdotool fontconfig fonts-vlgothic
man-db groff-base mandoc
lintian dpkg-dev
"
# googletest libgtest-dev   the unit, fault and terminal tests
# clang                     the software arithmetic compiled strictly by a
#                           second compiler
# locales                   the ja_JP source of the Shift_JIS locale
# tmux                      the 80x25 terminal tests
# (luit, for the Shift_JIS screen: below, by release)
# g++-aarch64-linux-gnu qemu-user     the ARM64 suite
# g++-mingw-w64-x86-64 wine64         the Windows suite
# emscripten node-acorn chromium firefox-esr fonts-noto-cjk  the web build and
#     its tests (the page in both browsers)
# node-ws                   the page tests' driver's WebSocket, to Firefox ESR
# xvfb xterm xdotool fontconfig fonts-vlgothic  the wide-character terminal test
# man-db groff-base mandoc  the manual page check; mandoc also makes the
#                           Windows zip's manual in HTML
# lintian dpkg-dev          the check of the .deb; its Depends (dpkg-shlibdeps)

# The version that apt would install of a package, or "" where its lists
# know none.
candidate() {
    apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: *//p' | grep -v '^(none)$' || true
}

# luit: x11-utils shipped it up to 7.7+5 (Debian 12, Ubuntu 22.04), where
# Debian's luit package would take over /usr/bin/luit and break that
# x11-utils, which chromium needs; that old luit crashes without the
# encoding tables of xfonts-encodings and runs with them.  Later x11-utils
# (Debian 13) ship no luit, and the luit package is the one.  Where apt's
# lists tell nothing, the older way.
x11=$(candidate x11-utils)
if [ -n "$x11" ] && dpkg --compare-versions "$x11" ge 7.7+6; then
    packages="$packages x11-utils luit"
else
    packages="$packages x11-utils xfonts-encodings"
fi

if [ -n "$with_ci" ]; then
    # clang's runtime, of the clang that is (or will be) installed (14 on
    # Debian 12, 19 on 13): the fuzz targets; clang-tidy cppcheck: analysis;
    # libbenchmark-dev valgrind: bench/run.sh
    clang=$(clang -dumpversion 2>/dev/null || candidate clang | sed 's/^[0-9]*://')
    packages="$packages clang-tidy cppcheck ${clang:+libclang-rt-${clang%%.*}-dev} libbenchmark-dev valgrind"
fi

# Tools that may come from elsewhere than Debian (a toolchain of one's own,
# node from nodesource): looked for as commands; their Debian packages are
# added only where a command is missing.
commands="g++:g++ cmake:cmake make:make git:git node:nodejs npm:npm"
for c in $commands; do
    command -v "${c%%:*}" >/dev/null 2>&1 || packages="$packages ${c#*:}"
done

# Installed: the status "ii" (or "hi", held); dpkg-query names no package
# that it has never heard of.
# shellcheck disable=SC2086  # the lists are meant to split into words
installed=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' $packages 2>/dev/null |
            awk '$2 ~ /^.i/ { printf " %s ", $1 }' || true)
missing=
for p in $packages; do
    case $installed in
    *" $p "*) ;;
    *) missing="$missing $p" ;;
    esac
done
missing=${missing# }
[ -z "$missing" ] && exit 0

line="apt-get update && apt-get install -y --no-install-recommends $missing"
if [ -n "$dry" ]; then
    echo "$line"
    exit 0
fi

if [ "$(id -u)" = 0 ]; then
    as=
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as="sudo -n"
else
    echo "tools/setup.sh: missing: $missing" >&2
    echo "tools/setup.sh: this user cannot install them (not root, no sudo without a password); as root run:" >&2
    echo "  $line" >&2
    exit 1
fi

echo "tools/setup.sh: installing $missing"
$as env DEBIAN_FRONTEND=noninteractive apt-get update
# shellcheck disable=SC2086
$as env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
