#!/bin/sh
# What `cmake --install` gives a distribution's package: the sources
# configured with the program's folder absolute (/usr/games, as a packager
# may set it) and SOURCE_DATE_EPOCH set, built, and installed with --strip
# into a DESTDIR under umask 077.  The files must be the program, its two
# manual pages, README.md, LICENSE and NEWS, and nothing of Debian's; every
# folder 755, every file 644 but the program (755), which is stripped; the
# manual pages headed with the version and the date SOURCE_DATE_EPOCH
# gives; NEWS begins with this version.
#
# usage: tests/install.sh SOURCE_DIR VERSION
set -u
src=$1 version=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
fail() { echo "$*"; exit 1; }
. "$src/tools/parallel.sh"
for c in readelf:binutils gzip:gzip; do
    command -v "${c%%:*}" >/dev/null 2>&1 ||
        { echo "SKIP: the install test needs ${c%%:*} (Debian package ${c#*:})"; exit 77; }
done

# 2030-01-02 03:04:05 UTC
epoch=1893553445 date=2030-01-02
{ SOURCE_DATE_EPOCH=$epoch cmake -S "$src" -B "$work/build" -DBUILD_TESTING=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=/usr/games &&
  cmake --build "$work/build" -j "$(parallel_jobs 4)"; } > "$work/log" 2>&1 ||
    { tail -n 30 "$work/log"; fail "the build failed"; }
(umask 077; DESTDIR=$work/root cmake --install "$work/build" --strip) > "$work/log" 2>&1 ||
    { cat "$work/log"; fail "cmake --install --strip failed"; }

root=$work/root
got=$(cd "$root" && find . | sort | tr '\n' ' ')
want=". ./usr ./usr/games ./usr/games/biascalc ./usr/share ./usr/share/doc ./usr/share/doc/biascalc \
./usr/share/doc/biascalc/LICENSE ./usr/share/doc/biascalc/NEWS ./usr/share/doc/biascalc/README.md \
./usr/share/man ./usr/share/man/ja ./usr/share/man/ja/man1 ./usr/share/man/ja/man1/biascalc.1.gz \
./usr/share/man/man1 ./usr/share/man/man1/biascalc.1.gz "
[ "$got" = "$want" ] || fail "installed: $got
wanted:    $want"
(cd "$root" && find . -mindepth 1 \( -type d -o -path ./usr/games/biascalc \) ! -perm 755) | grep . &&
    fail "folders or the program above are not of mode 755"
(cd "$root" && find . -type f ! -path ./usr/games/biascalc ! -perm 644) | grep . &&
    fail "files above are not of mode 644"
readelf -S --wide "$root/usr/games/biascalc" | grep -E ' \.(symtab|comment|note) ' &&
    fail "the program is not stripped of the sections above"

for page in man1/biascalc.1.gz ja/man1/biascalc.1.gz; do
    gzip -dc "$root/usr/share/man/$page" | grep -q "^\.TH BIASCALC 1 $date \"biascalc $version\" " ||
        fail "$page is not headed with $date and biascalc $version: $(gzip -dc "$root/usr/share/man/$page" | grep '^\.TH')"
done
first=$(grep -m 1 -E '^[0-9]+\.[0-9]+\.[0-9]+' "$root/usr/share/doc/biascalc/NEWS")
[ "$first" = "$version" ] || fail "NEWS begins with '$first', not with $version"
echo "installed with --strip under umask 077: the program in /usr/games, its pages of $date, README.md, LICENSE, NEWS"
