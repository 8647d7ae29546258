#!/bin/sh
# tools/setup.sh against stand-ins for dpkg-query, apt-get and sudo, so that
# nothing is installed: which packages it takes as missing, the apt-get
# lines it runs as root and through sudo, and the line it prints and its
# status 1 for a user who can do neither.  Then the real dpkg-query: on a
# machine set up by it, it finds nothing missing (on another, that check
# is skipped, naming the packages).
#
# The cases of another user run the copy as nobody, so its scratch folder
# is one of its own in /tmp, which nobody can reach whatever folder the
# build is in, and its files are readable whatever the umask; it is
# nobody's HOME too (dpkg reads its settings there).
#
# usage: tests/setup_test.sh SOURCE_DIR
set -u
src=$1
umask 022
work=$(mktemp -d /tmp/biascalc-setup.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
chmod 755 "$work"
cp "$src/tools/setup.sh" "$src/tools/packages.txt" "$work/" && chmod 644 "$work/setup.sh" "$work/packages.txt"
status=0
fail() { echo "FAIL: $*"; status=1; }

# A bin folder with the few commands that the script and the stand-ins use:
# dpkg-query answers each package's own status, as $work/status gives it
# ("PACKAGE STATUS" lines: hi held, iU unpacked, iH half-installed, rc
# removed...) or else installed (ii), and knows none of $work/missing;
# apt-cache's candidates are those of $work/candidates ("PACKAGE VERSION"
# lines, a Debian 12's at first); apt-get and sudo write their arguments to
# $work/log.
bin=$work/bin
mkdir "$bin"
for c in sh awk id env cat grep sed dirname true dpkg; do
    for d in /usr/bin /bin; do [ -x "$d/$c" ] && { ln -s "$d/$c" "$bin/$c"; break; }; done
done
for c in g++ cmake make git node; do printf '#!/bin/sh\n' > "$bin/$c"; done
cat > "$bin/dpkg-query" <<'END'
#!/bin/sh
shift 2  # -W -f=FORMAT
dir=$(dirname "$0")/..
rc=0
for p; do
    if grep -qx "$p" "$dir/missing"; then
        echo "dpkg-query: no packages found matching $p" >&2; rc=1
    else
        echo "$p $(awk -v p="$p" '$1 == p { s = $2 } END { print s ? s : "ii" }' "$dir/status") "
    fi
done
exit $rc
END
cat > "$bin/apt-cache" <<'END'
#!/bin/sh
[ "$1" = policy ] || exit 1
echo "$2:"
awk -v p="$2" '$1 == p { print "  Candidate: " $2 }' "$(dirname "$0")/../candidates"
END
printf 'x11-utils 7.7+5\nclang 1:14.0-55.7~deb12u1\n' > "$work/candidates"
cat > "$bin/apt-get" <<'END'
#!/bin/sh
echo "apt-get $* ($DEBIAN_FRONTEND)" >> "$(dirname "$0")/../log"
END
chmod 755 "$bin"/*
touch "$work/missing" "$work/status" "$work/log"
chmod 666 "$work/log"

run() {  # run [as nobody] ARGS...: the script's output in $work/out, status in $rc
    if [ "${1:-}" = nobody ]; then
        shift
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env PATH="$bin" HOME="$work" sh "$work/setup.sh" "$@" > "$work/out" 2>&1
    else
        env PATH="$bin" sh "$work/setup.sh" "$@" > "$work/out" 2>&1
    fi
    rc=$?
}
expect() {  # expect STATUS TEXT: the status, and TEXT (grep -F) in the output
    [ "$rc" = "$1" ] || fail "$case: status $rc, expected $1"
    [ -z "$2" ] || grep -qF -- "$2" "$work/out" || { fail "$case: no '$2' in:"; cat "$work/out"; }
}
line='apt-get update && apt-get install -y --no-install-recommends'

case="everything present"
run; expect 0 ""
[ -s "$work/out" ] && fail "$case: said $(cat "$work/out")"

case="dry run, two missing"
printf 'libgtest-dev\nlintian\n' > "$work/missing"
run -n; expect 0 "$line libgtest-dev lintian"
[ -s "$work/log" ] && fail "$case: ran apt-get"

case="each package's own status: held is installed, half there or removed is not"
printf 'locales\n' > "$work/missing"
printf 'libgtest-dev hi\nlintian iU\nclang iHR\ntmux rc\nxterm un\n' > "$work/status"
run -n; expect 0 "$line clang locales tmux xterm lintian"
grep -q libgtest-dev "$work/out" && fail "$case: the held libgtest-dev asked for"
: > "$work/missing"; : > "$work/status"

case="ci adds the analysis tools"
printf 'valgrind\n' > "$work/missing"
run -n; expect 0 ""
[ -s "$work/out" ] && fail "$case: without ci, valgrind is not asked for"
run -n ci; expect 0 "$line valgrind"

case="the plain set-up has the second compiler of the strict compile"
printf 'clang\n' > "$work/missing"
run -n; expect 0 "$line clang"

case="Debian 12: luit is x11-utils', with its encodings"
printf 'x11-utils\nxfonts-encodings\nluit\n' > "$work/missing"
run -n; expect 0 "$line x11-utils xfonts-encodings"
grep -q luit "$work/out" && fail "$case: luit asked for: $(cat "$work/out")"

case="Debian 13: luit is a package of its own"
printf 'x11-utils 7.7+7\nclang 1:19.0-63\n' > "$work/candidates"
run -n; expect 0 "$line x11-utils luit"
grep -q xfonts-encodings "$work/out" && fail "$case: xfonts-encodings asked for: $(cat "$work/out")"

case="ci: the runtime of the clang to be installed"
printf 'libclang-rt-14-dev\nlibclang-rt-19-dev\n' > "$work/missing"
run -n ci; expect 0 "$line libclang-rt-19-dev"

case="ci: the runtime of the clang that is installed"
printf '#!/bin/sh\n[ "$1" = -dumpversion ] && echo 16.0.6\n' > "$bin/clang"; chmod 755 "$bin/clang"
printf 'libclang-rt-16-dev\nlibclang-rt-19-dev\n' > "$work/missing"
run -n ci; expect 0 "$line libclang-rt-16-dev"
rm "$bin/clang"
printf 'x11-utils 7.7+5\nclang 1:14.0-55.7~deb12u1\n' > "$work/candidates"

case="a command missing: its Debian package"
rm "$bin/node"
printf 'nodejs\n' > "$work/missing"
run -n; expect 0 "$line nodejs"
printf '#!/bin/sh\n' > "$bin/node"; chmod 755 "$bin/node"

command -v setpriv >/dev/null 2>&1 ||
    fail "the cases of a user other than root need setpriv (Debian package util-linux)"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
    case="root runs apt-get"
    printf 'libgtest-dev\n' > "$work/missing"
    : > "$work/log"
    run; expect 0 ""
    printf 'apt-get update (noninteractive)\napt-get install -y --no-install-recommends libgtest-dev (noninteractive)\n' > "$work/want"
    cmp -s "$work/want" "$work/log" || { fail "$case: apt-get ran as:"; cat "$work/log"; }

    case="a user without sudo"
    : > "$work/log"
    run nobody; expect 1 "  $line libgtest-dev"
    [ -s "$work/log" ] && fail "$case: ran apt-get"

    case="a user without sudo, a package held and the rest installed"
    printf 'libgtest-dev hi\n' > "$work/status"
    : > "$work/missing"
    run nobody; expect 0 ""
    [ -s "$work/out" ] && fail "$case: said $(cat "$work/out")"
    [ -s "$work/log" ] && fail "$case: ran apt-get"
    : > "$work/status"
    printf 'libgtest-dev\n' > "$work/missing"

    case="a user with sudo"
    cat > "$bin/sudo" <<'END'
#!/bin/sh
echo "sudo $1" >> "$(dirname "$0")/../log"
[ "$1" = -n ] && shift
exec "$@"
END
    chmod 755 "$bin/sudo"
    run nobody; expect 0 ""
    if ! grep -q '^sudo -n$' "$work/log" ||
       ! grep -qx 'apt-get install -y --no-install-recommends libgtest-dev (noninteractive)' "$work/log"; then
        fail "$case: sudo and apt-get ran as:"; cat "$work/log"
    fi

    case="a user whose sudo asks for a password"
    printf '#!/bin/sh\nexit 1\n' > "$bin/sudo"
    : > "$work/log"
    run nobody; expect 1 "  $line libgtest-dev"
else
    [ "$(id -u)" = 0 ] || echo "(not root: the root, sudo and no-sudo cases are not run)"
fi

case="this machine"
"$src/tools/setup.sh" -n > "$work/out" 2>&1; rc=$?
expect 0 ""
if [ $status -eq 0 ] && [ -s "$work/out" ]; then
    echo "SKIP: the check that this machine is set up needs the packages of tools/setup.sh" \
         "(Debian packages$(sed -n 's/.*--no-install-recommends//p' "$work/out"))"
    exit 77
fi
exit $status
