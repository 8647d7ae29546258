#!/bin/sh
# The site built as the suite builds it within a Debian package's build:
# with the flags that dh puts in the environment (dpkg-buildflags', for the
# package's own host: emscripten's compiler and linker refuse some, and
# -fstack-protector-strong links to a guard that the browser's runtime
# lacks), in a folder whose cache was configured with them before, as the
# suite once did.  It must build, and with its own flags alone.
#
# usage: tests/web_flags.sh SOURCE_DIR NATIVE_BIASCALC LOCALE_DIR
set -u
src=$1 native=$2 locale=$3
command -v dpkg-buildflags >/dev/null 2>&1 ||
    { echo "SKIP: the web flags test needs dpkg-buildflags (Debian package dpkg-dev)"; exit 77; }
command -v emcc >/dev/null 2>&1 ||
    { echo "SKIP: the web flags test needs emcc (Debian package emscripten)"; exit 77; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
status=0
fail() { echo "FAIL: $*"; status=1; }

for v in CFLAGS CXXFLAGS CPPFLAGS LDFLAGS; do
    value=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $v)
    export "$v=$value"
done
case $CXXFLAGS in *-fstack-protector-strong*) ;; *) fail "dpkg-buildflags gives no hardening: $CXXFLAGS" ;; esac
case $LDFLAGS in *-z,relro*) ;; *) fail "dpkg-buildflags gives no relro: $LDFLAGS" ;; esac

# The folder, configured with them in the environment.
if ! cmake -S "$src" --preset web -B "$work/web" > "$work/configure.log" 2>&1; then
    cat "$work/configure.log"
    fail "the web preset does not configure with dh's flags"
fi
grep -q '^CMAKE_CXX_FLAGS:[A-Z]*=.*-fstack-protector-strong' "$work/web/CMakeCache.txt" ||
    fail "the cache holds no flags to start from"

sh "$src/tools/web-suite.sh" site "$native" "$locale" "$work/web" > "$work/site.log" 2>&1
rc=$?
if [ $rc -eq 77 ]; then
    cat "$work/site.log"
    exit 77
fi
[ $rc -eq 0 ] || { tail -n 30 "$work/site.log"; fail "the site does not build with dh's flags set (status $rc)"; }
[ -f "$work/web/web/biascalc.wasm" ] && [ -f "$work/web/web/biasdesign.wasm" ] || fail "no site in $work/web/web"
# Not one of them on a compile or link line, nor in the cache.
bad=$(find "$work/web" \( -name flags.make -o -name link.txt -o -name CMakeCache.txt \) -exec grep -l \
      -e -fstack-protector-strong -e -fcf-protection -e -D_FORTIFY_SOURCE -e -z,relro -e -z,now {} +)
[ -z "$bad" ] || fail "dh's flags are still in: $bad"
exit $status
