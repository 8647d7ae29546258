#!/bin/sh
# Makes the package of a build with cpack, unpacks it into a scratch folder
# and checks what a user gets.  A .deb: its control fields; Depends, each
# package with its version, the C library's no newer than the newest
# version node of it that the program needs; the program run from there
# through one typed cycle; the two manual pages, headed with the version;
# Debian's copyright file and changelog in place of LICENSE, the documents
# compressed as Debian compresses them; then lintian --pedantic -I, which
# must report nothing: no tag of any level, no override (the package holds
# none), so no missing hardening but what the maintainer turned off.  The
# Windows zip: the same bytes made in two time zones; one folder
# biascalc-VERSION-win64 with the program, README.txt, LICENSE.txt and
# NOTICES.txt (the notices of the libraries linked into the program) as
# Notepad reads them (CRLF line ends; README.txt in UTF-8 with a byte order
# mark, Japanese and English), the two manual pages in HTML and, where
# the build was given it, the page as one file; the
# program's version resource, read back as Explorer reads it; the program
# run from the folder.
#
# usage: tests/package.sh BUILD_DIR VERSION DEB_ARCH
#        tests/package.sh BUILD_DIR VERSION zip VERSION_INFO_EXE [PAGE]
#   PAGE: the web build's biascalc-page.html that the zip holds, if any
# RUN: the emulator of a cross build, if any.
set -u
build=$1 version=$2 kind=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# lintian cannot read its own files back from a path that is not ASCII, nor
# can the version reader under wine open such a path: they work in a folder
# of their own under /tmp, lintian's TMPDIR and where the zip is unpacked.
plain=$(mktemp -d /tmp/biascalc-package.XXXXXX) || exit 1
trap 'rm -rf "$work" "$plain"' EXIT
# cpack and cmake -E tar read the names of the files in the locale's
# character set, and in the C locale fail on a folder's name that is not
# ASCII: they run in C.UTF-8, which every Debian has.
trap 'exit 1' HUP INT TERM
fail() { echo "$*"; exit 1; }
need() {  # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 ||
        { echo "SKIP: the package test needs $1 (Debian package $2)"; exit 77; }
}
cycle() {  # cycle PROGRAM: one typed cycle; it must find Vc = 6.30
    # Its output is read up to 64 KB (it is under 1 KB): a build that writes
    # without end is stopped there.
    printf '12\n999\n470\n4.7\n100\n0.6\n999\n' | LC_ALL=C.UTF-8 ${RUN:-} "$1" | head -c 65536 > "$work/cycle"
    [ "$(wc -c < "$work/cycle")" -lt 65536 ] ||
        fail "the unpacked program wrote 65536 bytes or more for one cycle, where it was stopped"
    grep -qx '     コレクタ電圧は  6.30Ｖ ' "$work/cycle" ||
        { cat "$work/cycle"; fail "the unpacked program did not print Vc = 6.30"; }
}

crlf() {  # crlf FILE: every line ends in CR LF, the last one too
    lf=$(tr -cd '\n' < "$1" | wc -c)
    cr=$(tr -cd '\r' < "$1" | wc -c)
    crlf=$(grep -c "$(printf '\r')\$" "$1")
    [ "$lf" -gt 0 ] && [ "$lf" = "$cr" ] && [ "$lf" = "$crlf" ] && [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ]
}

if [ "$kind" = zip ]; then
    version_info=$4 page=${5:-}
    need iconv libc-bin
    # A zip holds its times as local times: made in two time zones, the
    # same bytes.
    for tz in UTC Asia/Tokyo; do
        (cd "$build" && TZ=$tz LC_ALL=C.UTF-8 cpack -G ZIP -B "$work/out-${tz%%/*}" > "$work/cpack.log" 2>&1) ||
            { cat "$work/cpack.log"; fail "cpack -G ZIP failed"; }
    done
    zip=$work/out-UTC/biascalc-$version-win64.zip
    [ -f "$zip" ] || { ls "$work/out-UTC"; fail "no biascalc-$version-win64.zip"; }
    cmp "$zip" "$work/out-Asia/biascalc-$version-win64.zip" ||
        fail "the zip made in the time zone Asia/Tokyo differs from the one made in UTC"
    mkdir "$plain/root"
    (cd "$plain/root" && LC_ALL=C.UTF-8 cmake -E tar xf "$zip") || fail "cannot unpack $zip"
    dir=biascalc-$version-win64
    got=$(cd "$plain/root" && find . | sort | tr '\n' ' ')
    want=". ./$dir ./$dir/LICENSE.txt ./$dir/NOTICES.txt ./$dir/README.txt ./$dir/biascalc.exe ./$dir/biascalc.html "
    # With the page, the web build's file as it is.
    [ -z "$page" ] || want=". ./$dir ./$dir/LICENSE.txt ./$dir/NOTICES.txt ./$dir/README.txt ./$dir/biascalc-page.html ./$dir/biascalc.exe ./$dir/biascalc.html "
    [ "$got" = "$want" ] || fail "the zip holds $got, not $want"
    root=$plain/root/$dir
    [ -z "$page" ] || cmp "$page" "$root/biascalc-page.html" || fail "the zip's biascalc-page.html is not $page"

    readme=$root/README.txt
    [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no UTF-8 byte order mark"
    iconv -f UTF-8 -t UTF-8 "$readme" > /dev/null 2>&1 || fail "README.txt is not UTF-8"
    crlf "$readme" || fail "README.txt has line ends other than CR LF"
    for text in "biascalc $version" ダブルクリック コマンドプロンプト PowerShell 932 UTF-8 \
                Double-click "Command Prompt" "code page" '.\biascalc'; do
        grep -qF -- "$text" "$readme" || fail "README.txt does not say $text"
    done
    # How an entry is read, in Japanese and then in English, in README.txt
    # and in the manual; the window that stays; the page.
    reads_entries() {  # reads_entries FILE NAME
        for text in 半角 全角 コンマ 単位 4,7 入力値が不適です。 Ctrl+Z Enter Ctrl+C "(Inactive biascalc)" \
                    half-width comma unit "4 kilo-ohms" "next prompt" "empty line" "Ctrl+Z, then Enter" \
                    biascalc-page.html; do
            grep -qF -- "$text" "$1" || fail "$2 does not say $text"
        done
        awk '{ t = t $0 "\n" } END { i = index(t, "半角"); j = index(t, "half-width"); exit !(i > 0 && j > i) }' "$1" ||
            fail "$2 says how an entry is read in English before Japanese"
    }
    reads_entries "$readme" README.txt
    crlf "$root/LICENSE.txt" || fail "LICENSE.txt has line ends other than CR LF"
    grep -q '^MIT License' "$root/LICENSE.txt" || fail "LICENSE.txt is not the licence"
    # The libraries that the program holds: the runtime and its threads
    # (mingw-w64, its conversions from gdtoa), GCC's C++ library.
    crlf "$root/NOTICES.txt" || fail "NOTICES.txt has line ends other than CR LF"
    for text in "the mingw-w64 project" winpthreads "Lucent Technologies" "David M. Gay" \
                libstdc++ "Runtime Library Exception"; do
        grep -qF -- "$text" "$root/NOTICES.txt" || fail "NOTICES.txt does not name $text"
    done
    # The manual for Windows, as a browser shows its text; nothing of a Unix
    # manual page's in it.
    f=$root/biascalc.html
    grep -qF '<html lang="ja">' "$f" && grep -qF '<meta charset="utf-8"/>' "$f" ||
        fail "biascalc.html does not say its language (ja) and charset"
    sed 's/<[^>]*>//g' "$f" | perl -CS -pe 's/&#x([0-9A-F]+);/chr(hex($1))/ge' | tr -s ' \n' '  ' |
        sed 's/ \([^ -~]\)/\1/g; s/\([^ -~]\) /\1/g' > "$work/text"
    for text in 'BIASCALC(1)' Velmorandiskarthen "biascalc $version" '(KΩ)？' '12.13μＡ'; do
        grep -qF -- "$text" "$work/text" || fail "biascalc.html does not show $text"
    done
    reads_entries "$work/text" biascalc.html
    for text in LC_ALL LANG SIGPIPE SIGHUP luit TERM Ctrl+D printf '(KΩ )'; do
        ! grep -qF -- "$text" "$work/text" || fail "biascalc.html, the Windows manual, speaks of $text"
    done

    cp "$(dirname "$0")/../cmake/win64/biascalc.ico" "$plain/biascalc.ico" || exit 1
    ${RUN:-} "$version_info" "$root/biascalc.exe" "$plain/biascalc.ico" | tr -d '\r' > "$work/version" ||
        { cat "$work/version"; fail "biascalc.exe has no version resource"; }
    for field in FILEVERSION=$version.0 PRODUCTVERSION=$version.0 FILETYPE=application \
                 ProductName=biascalc FileVersion=$version ProductVersion=$version \
                 OriginalFilename=biascalc.exe; do
        grep -qx -- "$field" "$work/version" || { cat "$work/version"; fail "the version resource has not $field"; }
    done
    grep -q '^FileDescription=biascalc' "$work/version" || { cat "$work/version"; fail "no FileDescription"; }
    # Beside the English details, the Japanese (0411) ones; the icon, the
    # sizes that Windows asks for, the images of the tree's .ico.
    for field in 'Translation=0409 1200' 'Translation=0411 1200' 0411:FileVersion=$version \
                 0411:ProductVersion=$version 0411:OriginalFilename=biascalc.exe \
                 'Icon=16x16 24x24 32x32 48x48 256x256' 'Icon images=as the .ico'; do
        grep -qx -- "$field" "$work/version" || { cat "$work/version"; fail "the resources have not $field"; }
    done
    if ! grep -q '^0411:ProductName=biascalc　バイアス' "$work/version" ||
       ! grep -q '^0411:FileDescription=biascalc　.*バイアス回路' "$work/version"; then
        cat "$work/version"; fail "no Japanese product name and description"
    fi

    cycle "$root/biascalc.exe"
    echo "$(basename "$zip"): the folder $dir, its texts and pages, the version resource; unpacked and run"
    exit 0
fi

need dpkg-deb dpkg
need dpkg-buildflags dpkg-dev
need lintian lintian
need man man-db
need readelf binutils
arch=$kind
(cd "$build" && LC_ALL=C.UTF-8 cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
deb=$work/out/biascalc_${version}_$arch.deb
[ -f "$deb" ] || { ls "$work/out"; fail "no biascalc_${version}_$arch.deb"; }

for f in Package:biascalc Version:$version Architecture:$arch Section:electronics Priority:optional; do
    got=$(dpkg-deb -f "$deb" "${f%%:*}")
    [ "$got" = "${f#*:}" ] || fail "${f%%:*} is '$got', not '${f#*:}'"
done
for f in Maintainer Description; do
    [ -n "$(dpkg-deb -f "$deb" $f)" ] || fail "no $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q '^libc6 (>= [0-9.]*)' || fail "Depends is '$depends', not on libc6 first"
echo "$depends" | tr ',' '\n' | grep -v '^ *[a-z0-9.+-]* (>= [0-9.]*)$' &&
    fail "Depends is '$depends': a package without its version"

root=$work/root
dpkg-deb -x "$deb" "$root"
# The C library's version: at most that of the newest GLIBC_ node the
# program needs (the libc6 that brought it has every one before it).
libc=$(echo "$depends" | sed -n 's/^libc6 (>= \([0-9.]*\)).*/\1/p')
node=$(readelf -V --wide "$root/usr/bin/biascalc" | sed -n 's/.*Name: GLIBC_\([0-9.]*\) .*/\1/p' |
       sort -t . -k 1,1n -k 2,2n -k 3,3n | tail -n 1)
[ -n "$node" ] || fail "the program needs no GLIBC_ version node"
dpkg --compare-versions "$libc" le "$node" ||
    fail "Depends asks for libc6 $libc, though the program needs GLIBC_$node at most"
[ ! -e "$root/usr/share/lintian" ] || fail "the package holds a lintian override"
cycle "$root/usr/bin/biascalc"
for page in share/man/man1/biascalc.1.gz share/man/ja/man1/biascalc.1.gz; do
    [ -f "$root/usr/$page" ] || fail "no /usr/$page"
    LC_ALL=C.UTF-8 man --warnings=w -l "$root/usr/$page" 2>&1 >/dev/null | grep . && fail "/usr/$page renders with warnings"
    LC_ALL=C.UTF-8 man -l "$root/usr/$page" > "$work/page"
    grep -q 'Rb (Vcc - Vc) = Hfe Rc (Vc - Vbe)' "$work/page" || fail "/usr/$page does not render the relation"
    tail -n 1 "$work/page" | grep -q "^biascalc $version " || fail "/usr/$page is not headed with biascalc $version"
done
# Debian's documents beside the README and NEWS; LICENSE is in copyright.
# Compressed as dh_compress does it: NEWS, the changelog and any file over
# 4 kB, never copyright.
doc=$root/usr/share/doc/biascalc
got=$(cd "$doc" && ls | tr '\n' ' ')
[ "$got" = "NEWS.gz README.md.gz changelog.gz copyright " ] || fail "/usr/share/doc/biascalc holds $got"
for f in "$doc"/*; do
    case $f in
    *.gz) gzip -t "$f" || fail "$f is not gzip"
          # Its header's flags and time: no name, no time stamp (gzip -n).
          [ "$(od -An -tx1 -j 3 -N 5 "$f" | tr -d ' ')" = 0000000000 ] || fail "$f holds a name or a time (gzip without -n)" ;;
    */copyright) ;;
    *) [ "$(wc -c < "$f")" -le 4096 ] || fail "$f is over 4 kB and not compressed" ;;
    esac
done
gzip -dc "$doc/README.md.gz" | grep -q '^# biascalc' || fail "README.md.gz is not the README"
[ "$(gzip -dc "$doc/NEWS.gz" | grep -m 1 -E '^[0-9]+\.[0-9]+\.[0-9]+')" = "$version" ] ||
    fail "NEWS.gz does not begin with $version"
grep -q '^License: Expat' "$doc/copyright" || fail "no copyright file"
gzip -dc "$doc/changelog.gz" > "$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the changelog is not that of $version"

# Every tag, pedantic and info ones and overrides included: any fails;
# but lintian's tags of the hardening that the maintainer turned off
# (hardening=-pie: hardening-no-pie), as the build was configured
# (BIASCALC_DEB_MAINT_OPTIONS).
off=
[ -z "${BIASCALC_DEB_MAINT_OPTIONS:-}" ] ||
    off=$(DEB_BUILD_MAINT_OPTIONS=$BIASCALC_DEB_MAINT_OPTIONS dpkg-buildflags --query-features hardening |
          awk '/^Feature:/ { f = $2 } /^Enabled: no/ && f ~ /^(pie|relro|bindnow|fortify)$/ {
                   sub(/^fortify$/, "fortify-functions", f); printf ",hardening-no-%s", f }')
TMPDIR=$plain lintian --pedantic -I --show-overrides --fail-on error,warning \
    ${off:+--suppress-tags "${off#,}"} "$deb" > "$work/lintian" 2>&1
rc=$?
grep -v 'running with root privileges' "$work/lintian" > "$work/tags"
cat "$work/tags"
[ $rc -eq 0 ] || fail "lintian reports an error or a warning (status $rc)"
[ -s "$work/tags" ] && fail "lintian --pedantic -I reports the above"
echo "$(basename "$deb") (Depends: $depends): unpacked and run; lintian --pedantic -I: nothing"
