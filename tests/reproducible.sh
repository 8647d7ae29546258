#!/bin/sh
# Two builds of one commit must give the same .deb, byte for byte.  The
# first is of a clone of the commit (with the working tree's changes to its
# files), the second of the tarball that `git archive` makes of it (of the
# clone, its changes committed with the commit's date): each at its own
# path, configured, built (the program and its documents) and packaged,
# with SOURCE_DATE_EPOCH unset.  The second differs in all that must not
# leak: no git checkout, a longer and deeper path, its files' times a
# quarter of a century back, another umask, time zone and locale.  Every
# time in the .deb must be the commit's, not the clock's, and so must the
# date of the manual pages and of the changelog; the program must name
# neither build path.  On a difference, where it lies.
#
# usage: tests/reproducible.sh SOURCE_DIR VERSION DEB_ARCH
set -u
src=$1 version=$2 arch=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
fail() { echo "$*"; exit 1; }
. "$src/tools/parallel.sh"
for c in git:git cpack:cmake dpkg-deb:dpkg dpkg-parsechangelog:dpkg-dev ar:binutils strings:binutils; do
    command -v "${c%%:*}" >/dev/null 2>&1 ||
        { echo "SKIP: the reproducibility test needs ${c%%:*} (Debian package ${c#*:})"; exit 77; }
done
# The sources' own checkout, not one around a tarball unpacked in it.
top=$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)
[ -n "$top" ] && [ "$top" = "$(cd "$src" && pwd -P)" ] && git -C "$src" rev-parse --verify -q HEAD >/dev/null ||
    { echo "SKIP: the reproducibility test needs a git checkout of the sources (git clone), not a tarball"; exit 77; }
commit_date=$(git -C "$src" log -1 --format=%ct)
# The first build, in the C locale, where cpack cannot read a path that is
# not ASCII: in a folder of its own under /tmp.  The second, in UTF-8, in
# TMPDIR, wherever that is.
one=$(mktemp -d /tmp/biascalc-reproducible.XXXXXX) || exit 1
trap 'rm -rf "$work" "$one"' EXIT
first=$one/biascalc

build() {  # build DIR clone|archive: the sources in DIR/biascalc, the .deb in DIR/out
    dir=$1 tree=$1/biascalc
    mkdir -p "$tree"
    if [ "$2" = clone ]; then
        { git clone -q "$src" "$tree" && git -C "$tree" fetch -q "$src" HEAD &&
          git -C "$tree" checkout -q --detach FETCH_HEAD; } > "$dir/log" 2>&1 ||
            { cat "$dir/log"; fail "cannot clone $src"; }
        git -C "$src" diff --binary HEAD > "$dir/changes"
        if [ -s "$dir/changes" ]; then
            git -C "$tree" apply "$dir/changes" || fail "cannot apply the working tree's changes"
        fi
        (cd "$src" && git ls-files -z --others --exclude-standard | tar --null -T - -cf -) |
            tar -C "$tree" -xf - || fail "cannot copy the working tree's new files"
    else
        { git -C "$first" add -A &&
          { git -C "$first" diff --cached --quiet ||
            GIT_COMMITTER_DATE="$commit_date +0000" git -C "$first" -c user.name=biascalc \
                -c user.email=biascalc@example.org commit -q -m "the working tree's changes"; } &&
          git -C "$first" archive HEAD | tar -C "$tree" -xf -; } > "$dir/log" 2>&1 ||
            { cat "$dir/log"; fail "cannot make a tarball of $first"; }
    fi
    [ -z "${OLD_FILES:-}" ] || find "$tree" -exec touch -h -d @946684800 {} +
    { cmake -S "$tree" -B "$tree/build" -DBUILD_TESTING=OFF &&
      cmake --build "$tree/build" -j "$(parallel_jobs 4)" &&
      (cd "$tree/build" && cpack -G DEB -B "$dir/out"); } > "$dir/log" 2>&1 ||
        { tail -n 30 "$dir/log"; fail "the build in $tree failed"; }
    [ -f "$dir/out/biascalc_${version}_$arch.deb" ] ||
        { ls "$dir/out"; fail "no biascalc_${version}_$arch.deb from $tree"; }
}

(umask 022; unset SOURCE_DATE_EPOCH; TZ=UTC LC_ALL=C build "$one" clone) || exit 1
(umask 077; unset SOURCE_DATE_EPOCH; TZ=Asia/Tokyo LC_ALL=C.UTF-8 OLD_FILES=1 \
    build "$work/second/build/of/the/same/commit" archive) || exit 1
a=$one/out/biascalc_${version}_$arch.deb
b=$work/second/build/of/the/same/commit/out/biascalc_${version}_$arch.deb

status=0
if ! cmp -s "$a" "$b"; then
    echo "== the two .deb files differ; the first bytes that differ (offset, octal):"
    cmp -l "$a" "$b" | head -n 10
    echo "== members:"; ar tv "$a"; ar tv "$b"
    dpkg-deb -I "$a" > "$work/control.a"; dpkg-deb -I "$b" > "$work/control.b"
    diff "$work/control.a" "$work/control.b"
    dpkg-deb -c "$a" > "$work/files.a"; dpkg-deb -c "$b" > "$work/files.b"
    diff "$work/files.a" "$work/files.b"
    dpkg-deb -x "$a" "$work/root.a"; dpkg-deb -x "$b" "$work/root.b"
    diff -r "$work/root.a" "$work/root.b"
    status=1
fi

# Every time in the package is the commit's: the ar members' (to the minute,
# as ar shows them), the tar entries' of the control and of the files.
export LC_ALL=C TZ=UTC
ar_when=$(date -d "@$commit_date" '+%b %-d %H:%M %Y')
tar_when=$(date -d "@$commit_date" '+%Y-%m-%d %H:%M:%S')
ar tv "$a" | awk -v when="$ar_when" '$4 " " $5 + 0 " " $6 " " $7 != when {
    print "the member " $8 " is dated " $4 " " $5 " " $6 " " $7 ", not " when; bad = 1 }
    END { exit bad }' || status=1
for part in --ctrl-tarfile --fsys-tarfile; do
    dpkg-deb $part "$a" | tar -tv --full-time | awk -v when="$tar_when" '$4 " " $5 != when {
        print "dated " $4 " " $5 ", not " when ": " $6; bad = 1 } END { exit bad }' || status=1
done

# The manual pages' header and the changelog: the version, and the
# commit's date.
th_date=$(date -d "@$commit_date" '+%Y-%m-%d')
changelog_date=$(date -d "@$commit_date" -R)
for deb in "$a" "$b"; do
    rm -rf "$work/root" && mkdir "$work/root" && dpkg-deb -x "$deb" "$work/root"
    if strings -a "$work/root/usr/bin/biascalc" | grep -F -e "$work" -e "$one"; then
        echo "the program of $deb names its build path"; status=1
    fi
    for page in man1/biascalc.1.gz ja/man1/biascalc.1.gz; do
        gzip -dc "$work/root/usr/share/man/$page" | grep -q "^\.TH BIASCALC 1 $th_date \"biascalc $version\" " ||
            { echo "$page of $deb is not headed with $th_date and biascalc $version"; status=1; }
    done
    gzip -dc "$work/root/usr/share/doc/biascalc/changelog.gz" > "$work/changelog"
    [ "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" = "$changelog_date" ] ||
        { echo "the changelog of $deb is not dated $changelog_date"; status=1; }
done
[ $status -eq 0 ] && echo "two builds, one .deb ($(sha256sum < "$a" | cut -c1-16)...), dated $tar_when UTC"
exit $status
