#!/bin/sh
# Installs the Debian packages that the build and the whole test suite need
# (tools/packages.txt), only those that are missing, on Debian 12 or 13 or a
# like Ubuntu.  As root it runs apt-get itself, otherwise through sudo when
# that needs no password; where neither can, it prints the one apt-get line
# to run and stops with status 1.  With everything present it installs
# nothing and says nothing.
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

# The version that apt would install of a package, or "" where its lists
# know none.
candidate() {
    apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: *//p' | grep -v '^(none)$' || true
}
# The same in $version, asked once for the lines that ask in turn.
asked=
candidate_of() {
    [ "$1" = "$asked" ] || { asked=$1; version=$(candidate "$1"); }
}

# The packages of the list (tools/packages.txt: the package, its set and
# condition, what needs it) that this machine takes: those of the sets
# build, hosts and web, with ci those of ci too, each where its condition
# holds.  (luit: x11-utils shipped it up to 7.7+5, Debian 12 and Ubuntu
# 22.04, where Debian's luit package would take over /usr/bin/luit and
# break that x11-utils, which chromium needs; that old luit crashes
# without the encoding tables of xfonts-encodings and runs with them.
# Later x11-utils, Debian 13, ship no luit, and the luit package is the
# one.  Where apt's lists tell nothing, the older way.)
packages=
clang=
while read -r name set _; do
    case $name in '' | '#'*) continue ;; esac
    case ${set%%:*} in
    build | hosts | web) ;;
    ci) [ -n "$with_ci" ] || continue ;;
    *) continue ;;
    esac
    case $set in
    *:cmd=*) command -v "${set#*:cmd=}" >/dev/null 2>&1 && continue ;;
    *:*'>='*)
        cond=${set#*:}
        candidate_of "${cond%%>=*}"
        { [ -n "$version" ] && dpkg --compare-versions "$version" ge "${cond#*>=}"; } || continue ;;
    *:*'<'*)
        cond=${set#*:}
        candidate_of "${cond%%<*}"
        [ -n "$version" ] && dpkg --compare-versions "$version" ge "${cond#*<}" && continue ;;
    esac
    case $name in
    *CLANG*)
        # clang's runtime, of the clang that is (or will be) installed
        # (14 on Debian 12, 19 on 13)
        [ -n "$clang" ] || clang=$(clang -dumpversion 2>/dev/null || candidate clang | sed 's/^[0-9]*://')
        [ -n "$clang" ] || continue
        name=$(echo "$name" | sed "s/CLANG/${clang%%.*}/") ;;
    esac
    packages="$packages $name"
done < "$(dirname "$0")/packages.txt"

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
