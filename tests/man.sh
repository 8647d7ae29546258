#!/bin/sh
# Renders each manual page with man -l (groff, every warning on) at every
# width from 40 to 120 columns, and checks it with mandoc's lint, style
# included; fails on any message (groff 1.23 warns of a line it cannot
# adjust or break, which 1.22 lets pass in part).  Then checks that the
# page's example session is what the program really shows for those
# entries, and that in a Japanese page (one under ja/) no line, at any of
# those widths, breaks between a number and the particle after it (a line
# that ends in a digit, INF or NAN, the next beginning with hiragana), and
# that no blank follows 、 or 。 within a line, there nor in the page as
# HTML (mandoc -T html), where a blank is any white space before text
# (outside <pre>), as a browser shows it.  The Windows manual (one under
# windows/), which only a browser shows, as HTML, is linted and checked for
# those blanks, its example against the screen of a console of code page
# 932: the program's Shift_JIS output.
#
# usage: tests/man.sh BIASCALC PAGE...
#   LOCALE_DIR, JP_LOCALE  (environment) the tests' Shift_JIS locale, for
#                          the Windows manual's example
set -u
bin=$1; shift
for c in man:man-db groff:groff-base mandoc:mandoc; do
    command -v "${c%%:*}" >/dev/null 2>&1 ||
        { echo "SKIP: the manual page test needs ${c%%:*} (Debian package ${c#*:})"; exit 77; }
done
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
status=0 skip=''
# A line of man's output where a blank follows 、 or 。 before more text.
blank_after='(、|。) +[^ ]'

# The screen of the example: the program's output with each entry typed
# after its prompt and the Enter that ends it; blanks at a line's end, which
# no screen shows, left out.  The output is read up to 64 KB (it is under
# 1 KB): a build that writes without end is stopped there.
entries="12 999 470 4.7 100 0.6 999"
limit=65536
screen() {  # screen FILE [ENV...]: the example's screen, the program run in ENV
    out=$1; shift
    # shellcheck disable=SC2086  # one entry a line
    printf '%s\n' $entries | env "$@" ${RUN:-} "$bin" | head -c $limit > "$work/run"
    if [ "$(wc -c < "$work/run")" -ge $limit ]; then
        echo "the program wrote $limit bytes or more for the example, where it was stopped"
        exit 1
    fi
    case $* in *SJIS*) iconv -f SHIFT_JIS -t UTF-8 < "$work/run" > "$work/run.utf8" &&
                       mv "$work/run.utf8" "$work/run" || exit 1 ;; esac
    awk -v entries="$entries" '
            BEGIN { n = split(entries, e, " "); i = 1 }
            { line = $0
              while ((p = index(line, "？ ")) > 0) {
                  print substr(line, 1, p + length("？ ") - 1) e[i++]; line = substr(line, p + length("？ "))
              }
              print line }
            END { print e[i] }' "$work/run" | sed 's/ *$//' > "$out"
}
screen "$work/screen" LC_ALL=C.UTF-8

for page; do
    want=$work/screen
    case $page in
    */windows/*)
        # Without the locale the rest is checked, and the test is skipped
        # at the end.
        if [ -f "${LOCALE_DIR:-}/${JP_LOCALE:-}/LC_CTYPE" ]; then
            screen "$work/screen932" LOCPATH="$LOCALE_DIR" LC_ALL="$JP_LOCALE"
            want=$work/screen932
        else
            want=
        fi ;;
    esac
    width=40 failed=
    case $page in */windows/*) width=121 ;; esac  # a browser's, not man's
    while [ $width -le 120 ]; do
        LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings=w -l "$page" > "$work/out$width" 2> "$work/err"
        rc=$?
        if [ $rc -ne 0 ] || [ -s "$work/err" ] || ! grep -q '^BIASCALC(1)' "$work/out$width"; then
            [ -n "$failed" ] || { echo "== man -l $page at $width columns: status $rc"; cat "$work/err"; }
            failed="$failed $width"; status=1
        fi
        width=$((width + 1))
    done
    [ -z "$failed" ] || echo "== man -l $page: not clean at$failed columns"
    if ! mandoc -T lint -W style "$page" > "$work/lint" 2>&1; then
        echo "== mandoc -T lint -W style $page"; cat "$work/lint"; status=1
    fi
    case $page in
    */ja/*|*/windows/*)
        width=40
        case $page in */windows/*) width=121 ;; esac
        while [ $width -le 120 ]; do
            LC_ALL=C awk -v w=$width '
                prev ~ /([0-9]|INF|NAN)$/ && /^ *(\343\201[\200-\277]|\343\202[\200-\237])/ {
                    print "== " w " columns: a line breaks between a number and its particle:"
                    print prev; print; bad = 1 }
                { prev = $0 } END { exit bad }' "$work/out$width" || { status=1; break; }
            LC_ALL=C grep -E "$blank_after" "$work/out$width" > "$work/blank" &&
                { echo "== $width columns: a blank after 、 or 。:"; cat "$work/blank"; status=1; break; }
            width=$((width + 1))
        done
        # The HTML's text outside <pre>, its lines joined, the characters
        # that mandoc writes as &#xHHHH; as they are: a mark, any inline tags
        # that close, white space, then text or an inline tag that opens.
        mandoc -T html "$page" | awk '/<pre/ { pre = 1 } !pre { print } /<\/pre>/ { pre = 0 }' |
            tr '\n' ' ' | perl -CS -pe 's/&#x([0-9A-F]+);/chr(hex($1))/ge' |
            LC_ALL=C.UTF-8 grep -oE ".{0,20}(、|。)(</(b|i|a|span)>)*[[:space:]]+(<(b|i|a|span)[ >]|[^<[:space:]]).{0,20}" \
            > "$work/blank" &&
            { echo "== mandoc -T html $page: a blank after 、 or 。:"; cat "$work/blank"; status=1; } ;;
    esac
    case $page in *.gz) continue ;; esac
    if [ -z "$want" ]; then
        skip="the Windows manual's example needs the tests' Japanese locale, made from the ja_JP source (Debian package locales)"
        continue
    fi
    sed -n '/^\.EX$/,/^\.EE$/p' "$page" | sed -n '2,/^\.EE$/p' | sed '$d' |
        sed -e 's/\\-/-/g' -e 's/^\\&//' -e 's/^\.sp$//' > "$work/example"
    if ! cmp -s "$want" "$work/example"; then
        echo "== the example session of $page is not what the program shows:"
        diff "$want" "$work/example"; status=1
    fi
done
if [ $status -eq 0 ] && [ -n "$skip" ]; then
    echo "SKIP: $skip"
    exit 77
fi
exit $status
