#!/bin/sh
# Makes the package of a build with cpack, unpacks it into a scratch folder
# and checks what a user gets.  A .deb: its control fields, the program run
# from there through one typed cycle, the two manual pages and the copyright
# file, then lintian, which must report no error.  The Windows zip: the
# program, README.md and LICENSE at its root, the program run the same way.
#
# usage: tests/package.sh BUILD_DIR VERSION DEB_ARCH|zip
# RUN: the emulator of a cross build, if any.
set -u
build=$1 version=$2 kind=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
fail() { echo "$*"; exit 1; }
need() {  # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 || fail "the package test needs $1 (Debian package $2)"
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

if [ "$kind" = zip ]; then
    (cd "$build" && cpack -G ZIP -B "$work/out" > "$work/cpack.log" 2>&1) ||
        { cat "$work/cpack.log"; fail "cpack -G ZIP failed"; }
    zip=$work/out/biascalc-$version-win64.zip
    [ -f "$zip" ] || { ls "$work/out"; fail "no biascalc-$version-win64.zip"; }
    mkdir "$work/root"
    (cd "$work/root" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
    got=$(cd "$work/root" && find . -type f | sort | tr '\n' ' ')
    [ "$got" = "./LICENSE ./README.md ./biascalc.exe " ] || fail "the zip holds $got"
    cycle "$work/root/biascalc.exe"
    echo "$(basename "$zip"): unpacked and run"
    exit 0
fi

need dpkg-deb dpkg
need lintian lintian
need man man-db
arch=$kind
(cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) ||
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

root=$work/root
dpkg-deb -x "$deb" "$root"
cycle "$root/usr/bin/biascalc"
for page in share/man/man1/biascalc.1.gz share/man/ja/man1/biascalc.1.gz; do
    [ -f "$root/usr/$page" ] || fail "no /usr/$page"
    LC_ALL=C.UTF-8 man --warnings=w -l "$root/usr/$page" 2>&1 >/dev/null | grep . && fail "/usr/$page renders with warnings"
    LC_ALL=C.UTF-8 man -l "$root/usr/$page" | grep -q 'Rb (Vcc - Vc) = Hfe Rc (Vc - Vbe)' ||
        fail "/usr/$page does not render the relation"
done
grep -q '^License: Expat' "$root/usr/share/doc/biascalc/copyright" || fail "no copyright file"

lintian --fail-on error "$deb" > "$work/lintian" 2>&1
rc=$?
grep -v 'running with root privileges' "$work/lintian"
[ $rc -eq 0 ] || fail "lintian reports errors (status $rc)"
echo "$(basename "$deb"): unpacked and run; lintian reports no error"
