#!/bin/sh
# One golden transcript: CASE.in through biascalc must give CASE.out byte for
# byte and exit with status 0.  CASE.out is the UTF-8 screen text; for a
# Shift_JIS locale the expected bytes are the same text without the blank
# that follows each Greek letter in UTF-8, converted by iconv.
#
# usage: golden.sh BIASCALC CASE utf8|sjis|c [LOCALEDIR [LOCALE]]
#   LOCALE   the Japanese locale in LOCALEDIR, ja_JP.SJIS unless given
#            (under wine a ja_JP.UTF-8 one, from which wine takes code
#            page 932)
#   RUN      (environment) the emulator of a cross build, if any
#   CONSOLE  (environment) if set, the program runs on a terminal of its
#            own, its standard error there, its input and output still the
#            files; otherwise all three are redirected
set -u
bin=$1 case=$2 mode=$3 locdir=${4:-} locale=${5:-ja_JP.SJIS}
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT

case $mode in
utf8) cp "$case.out" "$tmp/want"; env="LC_ALL=C.UTF-8" ;;
c) cp "$case.out" "$tmp/want"; env="LC_ALL=C" ;;
sjis)
    sed -e 's/Ω /Ω/g' -e 's/μ /μ/g' "$case.out" | iconv -f UTF-8 -t SHIFT_JIS > "$tmp/want" ||
        { echo "iconv cannot make the Shift_JIS form of $case.out"; exit 1; }
    env="LOCPATH=$locdir LC_ALL=$locale" ;;
*) echo "unknown mode $mode"; exit 2 ;;
esac

run="env $env ${RUN:-} '$bin' < '$case.in' > '$tmp/got'"
if [ -n "${CONSOLE:-}" ]; then
    command -v script >/dev/null 2>&1 ||
        { echo "the console case needs script (Debian package bsdutils)"; exit 1; }
    script -qec "$run" /dev/null < /dev/null > "$tmp/err"
else
    sh -c "$run 2> '$tmp/err'"
fi
status=$?
if [ $status -ne 0 ]; then
    echo "exit status $status, expected 0"
    cat "$tmp/err"
    exit 1
fi
if ! cmp "$tmp/want" "$tmp/got"; then
    echo "--- expected (od -c)"; od -c "$tmp/want" > "$tmp/want.od"
    echo "+++ got (od -c)"; od -c "$tmp/got" > "$tmp/got.od"
    diff "$tmp/want.od" "$tmp/got.od" | head -40
    cat "$tmp/err"
    exit 1
fi
