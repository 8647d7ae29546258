#!/bin/sh
# The packager's debian/ (packaging/debian), built as Debian builds it:
# dpkg-buildpackage -us -uc -b on a copy of the sources with it as debian/,
# as a user who is not root (nobody, where this runs as root) with a HOME
# of its own, once with dh's flags and once with the maintainer's
# hardening=-all, which must give a program without PIE; each .deb holds a
# program that runs a cycle.  The suite itself is left out of these builds
# (nocheck): the suite under dh's `make -jN test` is package_jobserver's,
# and the builds that take the maintainer's options without dh's flags
# (the host suites') are package_debian_build's.
# First what packaging/debian says that the project says elsewhere: the
# version (the changelog's, before its Debian revision), the package's
# fields and description as cpack makes them, the copyright file as the
# build makes it from LICENSE.
#
# usage: tests/debian_package.sh SOURCE_DIR BUILD_DIR VERSION
set -u
src=$1 build=$2 version=$3
deb=$src/packaging/debian
. "$src/tools/parallel.sh"
status=0
fail() { echo "FAIL: $*"; status=1; }
for c in dpkg-buildpackage:dpkg-dev dh:debhelper readelf:binutils; do
    command -v "${c%%:*}" >/dev/null 2>&1 ||
        { echo "SKIP: the packager's build needs ${c%%:*} (Debian package ${c#*:})"; exit 77; }
done
work=$(mktemp -d /tmp/biascalc-debian.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
chmod 755 "$work" && mkdir "$work/home"

got=$(dpkg-parsechangelog -l "$deb/changelog" -S Version)
[ "${got%-*}" = "$version" ] || fail "packaging/debian/changelog is of $got, not of $version"
# The fields that cpack gives the .deb, from its configuration.
cat > "$work/fields.cmake" <<'END'
include("${CONFIG}")
string(REPLACE "\n" "\n " long "${CPACK_PACKAGE_DESCRIPTION}")
message("Section: ${CPACK_DEBIAN_PACKAGE_SECTION}\nPriority: ${CPACK_DEBIAN_PACKAGE_PRIORITY}
Maintainer: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}
Description: ${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n ${long}")
END
cmake -DCONFIG="$build/CPackConfig.cmake" -P "$work/fields.cmake" > "$work/want" 2>&1
for f in Section Priority Maintainer; do
    grep -qx "$(grep "^$f: " "$work/want")" "$deb/control" ||
        fail "packaging/debian/control has not cpack's $(grep "^$f: " "$work/want")"
done
sed -n '/^Description: /,$p' "$work/want" > "$work/want.description"
sed -n '/^Description: /,/^[^ ]/{/^Description: \|^ /p}' "$deb/control" > "$work/description"
cmp -s "$work/want.description" "$work/description" ||
    { diff "$work/want.description" "$work/description"; fail "packaging/debian/control's Description is not cpack's"; }
cmp -s "$build/doc/debian/copyright" "$deb/copyright" ||
    { diff "$build/doc/debian/copyright" "$deb/copyright"; fail "packaging/debian/copyright is not the one made from LICENSE"; }

mkdir "$work/src"
for f in "$src"/* "$src"/.[!.]*; do
    case ${f##*/} in build*|.git|'.[!.]*') ;; *) cp -R "$f" "$work/src/" ;; esac
done
cp -R "$deb" "$work/src/debian"
if ! (cd "$work/src" && dpkg-checkbuilddeps) > "$work/deps" 2>&1; then
    echo "SKIP: the packager's build needs its Build-Depends: $(sed -n 's/.*Unmet build dependencies: //p' "$work/deps")"
    exit 77
fi
as=
if [ "$(id -u)" = 0 ]; then
    as="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    chown -R nobody:nogroup "$work"
fi
# packaged NAME MAINT_OPTIONS: built with those options; the .deb in
# $work/NAME.deb.
packaged() {
    (cd "$work/src" && $as env -i PATH="$PATH" HOME="$work/home" TMPDIR="$work" \
        DEB_BUILD_OPTIONS="nocheck parallel=$(parallel_jobs 4)" DEB_BUILD_MAINT_OPTIONS="$2" \
        timeout 900 dpkg-buildpackage -us -uc -b) > "$work/$1.log" 2>&1 < /dev/null
    rc=$?
    if [ $rc -ne 0 ]; then
        tail -c 20000 "$work/$1.log"; fail "$1: dpkg-buildpackage -us -uc -b failed (status $rc)"; return 1
    fi
    mv "$work/biascalc_$got"_*.deb "$work/$1.deb" || { ls "$work"; fail "$1: no biascalc_$got .deb"; return 1; }
    rm -f "$work"/biascalc-dbgsym_* "$work"/*.changes "$work"/*.buildinfo
    [ "$(dpkg-deb -f "$work/$1.deb" Version)" = "$got" ] || fail "$1: the .deb is not of $got"
    rm -rf "$work/root" && dpkg-deb -x "$work/$1.deb" "$work/root"
    printf '12\n999\n470\n4.7\n100\n0.6\n999\n' | LC_ALL=C.UTF-8 "$work/root/usr/bin/biascalc" |
        head -c 65536 | grep -qx '     コレクタ電圧は  6.30Ｖ ' || fail "$1: the packaged program did not print Vc = 6.30"
    type=$(readelf -h "$work/root/usr/bin/biascalc" | sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p')
}
if packaged dh ''; then
    [ "$type" = DYN ] || fail "dh: the packaged program is not PIE ($type)"
fi
if packaged no-hardening hardening=-all; then
    [ "$type" = EXEC ] || fail "hardening=-all: the packaged program is PIE ($type)"
fi
[ $status -eq 0 ] && echo "packaging/debian: built as $(id -un ${as:+nobody}), with dh's flags and with hardening=-all"
exit $status
