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
trap 'exit 1' HUP INT TERM

q() {  # q WORD: WORD quoted for sh
    printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}
case $mode in
utf8) cp "$case.out" "$tmp/want"; env="LC_ALL=C.UTF-8" ;;
c) cp "$case.out" "$tmp/want"; env="LC_ALL=C" ;;
sjis)
    [ -f "$locdir/$locale/LC_CTYPE" ] || {
        echo "SKIP: the Shift_JIS goldens need the tests' Japanese locale, made from the ja_JP source (Debian package locales)"
        exit 77
    }
    sed -e 's/Ω /Ω/g' -e 's/μ /μ/g' "$case.out" | iconv -f UTF-8 -t SHIFT_JIS > "$tmp/want" ||
        { echo "iconv cannot make the Shift_JIS form of $case.out"; exit 1; }
    env="$(q "LOCPATH=$locdir") LC_ALL=$locale" ;;
*) echo "unknown mode $mode"; exit 2 ;;
esac

# Wine in the C locale cannot open a path that is not ASCII, the program's
# nor the working folder's: a Windows program runs from a copy in a folder
# of its own under /tmp.
case $mode:$bin in
c:*.exe)
    plain=$(mktemp -d /tmp/biascalc-golden.XXXXXX) || exit 1
    trap 'rm -rf "$tmp" "$plain"' EXIT
    cp "$bin" "$plain/" && bin=$plain/${bin##*/} && cd "$plain" || exit 1 ;;
esac

# Every file that the run writes stops growing at four times the expected
# output and 64 KB more (in ulimit's blocks of 512 bytes): a build that
# writes without end fails here within a second instead of filling the disk.
blocks=$(( ($(wc -c < "$tmp/want") * 4 + 65536) / 512 ))
run="env $env ${RUN:-} $(q "$bin") < $(q "$case.in") > $(q "$tmp/got")"
if [ -n "${CONSOLE:-}" ]; then
    command -v script >/dev/null 2>&1 ||
        { echo "SKIP: the console case needs script (Debian package bsdutils)"; exit 77; }
    script -qec true /dev/null < /dev/null > /dev/null 2>&1 ||
        { echo "SKIP: the console case needs a pseudo-terminal, which this machine does not give"; exit 77; }
    (ulimit -f $blocks && script -qec "$run" /dev/null < /dev/null > "$tmp/err")
else
    (ulimit -f $blocks && sh -c "$run 2> $(q "$tmp/err")")
fi
status=$?
for f in got:output err:errors; do
    if [ "$(wc -c < "$tmp/${f%:*}")" -ge $((blocks * 512)) ]; then
        echo "the program's ${f#*:} reached the bound of $((blocks * 512)) bytes, where it was stopped" \
             "(the expected output is $(wc -c < "$tmp/want") bytes)"
        exit 1
    fi
done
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
