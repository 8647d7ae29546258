#!/bin/sh
# Two builds of one commit must give the same .deb, byte for byte.  Each is
# a clone of the commit (with the working tree's changes to its files), at
# its own path, configured, built (the program and its documents) and
# packaged, with SOURCE_DATE_EPOCH unset.  The second differs in all that
# must not leak: a longer and deeper path, its files' times a quarter of a
# century back, another umask, time zone and locale.  Every time in the
# .deb must be the commit's, not the clock's, and the program must name
# neither build path.  On a difference, where it lies.
#
# usage: tests/reproducible.sh SOURCE_DIR VERSION DEB_ARCH
# Exit status 77 (skipped) outside a git checkout.
set -u
src=$1 version=$2 arch=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }
for c in git:git cpack:cmake dpkg-deb:dpkg ar:binutils strings:binutils; do
    command -v "${c%%:*}" >/dev/null 2>&1 ||
        fail "the reproducibility test needs ${c%%:*} (Debian package ${c#*:})"
done
git -C "$src" rev-parse --verify -q HEAD >/dev/null ||
    { echo "not a git checkout: no commit to build twice"; exit 77; }
commit_date=$(git -C "$src" log -1 --format=%ct)

build() {  # build DIR: the clone in DIR/biascalc, its .deb in DIR/out
    dir=$1 tree=$1/biascalc
    mkdir -p "$dir"
    { git clone -q "$src" "$tree" && git -C "$tree" fetch -q "$src" HEAD &&
      git -C "$tree" checkout -q --detach FETCH_HEAD; } > "$dir/log" 2>&1 ||
        { cat "$dir/log"; fail "cannot clone $src"; }
    git -C "$src" diff --binary HEAD > "$dir/changes"
    if [ -s "$dir/changes" ]; then
        git -C "$tree" apply "$dir/changes" || fail "cannot apply the working tree's changes"
    fi
    (cd "$src" && git ls-files -z --others --exclude-standard | tar --null -T - -cf -) |
        tar -C "$tree" -xf - || fail "cannot copy the working tree's new files"
    [ -z "${OLD_FILES:-}" ] || find "$tree" -exec touch -h -d @946684800 {} +
    { cmake -S "$tree" -B "$tree/build" -DBUILD_TESTING=OFF &&
      cmake --build "$tree/build" -j 4 &&
      (cd "$tree/build" && cpack -G DEB -B "$dir/out"); } > "$dir/log" 2>&1 ||
        { tail -n 30 "$dir/log"; fail "the build in $tree failed"; }
    [ -f "$dir/out/biascalc_${version}_$arch.deb" ] ||
        { ls "$dir/out"; fail "no biascalc_${version}_$arch.deb from $tree"; }
}

(umask 022; unset SOURCE_DATE_EPOCH; TZ=UTC LC_ALL=C build "$work/a") || exit 1
(umask 077; unset SOURCE_DATE_EPOCH; TZ=Asia/Tokyo LC_ALL=C.UTF-8 OLD_FILES=1 \
    build "$work/second/build/of/the/same/commit") || exit 1
a=$work/a/out/biascalc_${version}_$arch.deb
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

for deb in "$a" "$b"; do
    rm -rf "$work/root" && mkdir "$work/root" && dpkg-deb -x "$deb" "$work/root"
    if strings -a "$work/root/usr/bin/biascalc" | grep -F "$work"; then
        echo "the program of $deb names its build path"; status=1
    fi
done
[ $status -eq 0 ] && echo "two builds, one .deb ($(sha256sum < "$a" | cut -c1-16)...), dated $tar_when UTC"
exit $status
