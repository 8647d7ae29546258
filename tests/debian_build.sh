#!/bin/sh
# What a Debian package's build (dh) asks of the project.  Its flags: the
# sources configured as the .deb's build is, with DEB_BUILD_MAINT_OPTIONS
# and with the flags that dh puts in the environment, for a table of cases;
# the program's compile and link lines must hold the hardening that the
# maintainer leaves on and not that which they turn off, and no flag twice;
# with hardening=-all, every test program linked from the program's
# libraries linked as the program is, and one built and run.
# Its jobs: the suite's own builds and test runs (the host suites, the
# install, reproducibility, missing-tools and jobserver tests) take as many as
# DEB_BUILD_OPTIONS' parallel=N gives, seen through stand-ins for cmake,
# ctest, cpack and make that note how they are called; and the host
# suites' builds, for other hosts, take none of the flags that dh gives.
#
# usage: tests/debian_build.sh SOURCE_DIR CXX_COMPILER
set -u
src=$1 cxx=$2
. "$src/tools/parallel.sh"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
status=0
fail() { echo "FAIL: $*"; status=1; }
command -v dpkg-buildflags >/dev/null 2>&1 ||
    { echo "SKIP: the Debian build test needs dpkg-buildflags (Debian package dpkg-dev)"; exit 77; }
# The flags are read from a copy of the sources in a folder of its own
# under /tmp, as a package's build has them, with no blank in the paths on
# the compile lines (which are read a flag a word), dh's own prefix map of
# the sources' folder among them.
plain=$(mktemp -d /tmp/biascalc-debian-build.XXXXXX) || exit 1
trap 'rm -rf "$work" "$plain"' EXIT
mkdir "$plain/src"
for f in "$src"/* "$src"/.[!.]*; do
    case ${f##*/} in build*|.git|'.[!.]*') ;; *) cp -R "$f" "$plain/src/" ;; esac
done

# flags NAME TYPE ENV...: the sources configured with ENV alone (and PATH,
# HOME, TMPDIR) as a build of TYPE (dh's is None), the program's compile
# line in $work/NAME.compile and its link line in $work/NAME.link, one flag
# a line.
flags() {
    name=$1 type=$2
    shift 2
    if ! env -i PATH="$PATH" HOME="${HOME:-/}" TMPDIR="${TMPDIR:-/tmp}" "$@" \
            cmake -S "$plain/src" -B "$plain/$name" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE="$type" \
            -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > "$work/$name.log" 2>&1; then
        cat "$work/$name.log"; fail "$name: the sources do not configure"; return
    fi
    sed -n 's/^ *"command": "\(.*src\/main\.cpp\.o .*\)",$/\1/p' "$plain/$name/compile_commands.json" |
        tr ' ' '\n' | grep . > "$work/$name.compile"
    tr ' ' '\n' < "$plain/$name/CMakeFiles/biascalc.dir/link.txt" | grep . > "$work/$name.link"
    [ -s "$work/$name.compile" ] && [ -s "$work/$name.link" ] ||
        fail "$name: no compile or link line of the program"
}
# check NAME compile|link +FLAG|!FLAG|once...: FLAG on that line, or not;
# once: no flag twice.
check() {
    name=$1 line=$2
    shift 2
    for want in "$@"; do
        case $want in
        once) sort "$work/$name.$line" | uniq -d > "$work/twice"
              [ -s "$work/twice" ] && fail "$name: on the $line line twice: $(tr '\n' ' ' < "$work/twice")" ;;
        +*) grep -qxe "${want#+}" "$work/$name.$line" || fail "$name: no ${want#+} on the $line line" ;;
        !*) grep -qxe "${want#!}" "$work/$name.$line" && fail "$name: ${want#!} on the $line line" ;;
        esac
    done
}
# dh_env FEATURES: the flags that dh puts in the environment of a package
# whose rules export DEB_BUILD_MAINT_OPTIONS=FEATURES, with CPPFLAGS put
# into CXXFLAGS as its cmake build system does; one assignment a line.
dh_env() {
    (cd "$plain/src" && env -i PATH="$PATH" DEB_BUILD_MAINT_OPTIONS="$1" dpkg-buildflags --export=sh) |
        sed -n "s/^export \([A-Z]*FLAGS\)=[\"']\(.*\)[\"']$/\1=\2/p" > "$work/env"
    cppflags=$(sed -n 's/^CPPFLAGS=//p' "$work/env")
    sed "s|^CXXFLAGS=.*|& $cppflags|" "$work/env"
}

flags plain RelWithDebInfo
check plain compile +-fstack-protector-strong +-D_FORTIFY_SOURCE=2 +-Werror=format-security once
check plain link +-Wl,-z,relro +-Wl,-z,now once
flags no-format RelWithDebInfo DEB_BUILD_MAINT_OPTIONS="hardening=-format"
check no-format compile !-Wformat !-Werror=format-security +-fstack-protector-strong +-D_FORTIFY_SOURCE=2
check no-format link +-Wl,-z,now
flags none None DEB_BUILD_MAINT_OPTIONS="hardening=-all"
check none compile !-fstack-protector-strong !-D_FORTIFY_SOURCE=2 !-Werror=format-security
check none link !-Wl,-z,now !-Wl,-z,relro
# hardening=-all: the libraries compiled without PIE, so every program
# linked from them (the tests') is linked as the program is; one of them
# built and run, and each one's link line holding every option of the
# program's.
name=none-tests
if ! env -i PATH="$PATH" HOME="${HOME:-/}" TMPDIR="${TMPDIR:-/tmp}" DEB_BUILD_MAINT_OPTIONS=hardening=-all \
        cmake -S "$plain/src" -B "$plain/$name" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE=None > "$work/$name.log" 2>&1; then
    cat "$work/$name.log"; fail "$name: the sources do not configure"
else
    link=$plain/$name/CMakeFiles/biascalc.dir/link.txt
    # (Its options but -o and those that name its own files: CMake 3.31's
    # -Wl,--dependency-file=CMakeFiles/biascalc.dir/link.d.)
    tr ' ' '\n' < "$link" | grep -e '^-' | grep -vx -e -o | grep -v 'biascalc\.dir/' > "$work/$name.options"
    tr ' ' '\n' < "$link" | grep -e '\.a$' | sed 's|.*/||' > "$work/$name.libraries"
    grep -q 'no-pie' "$work/$name.options" || fail "$name: the program is linked as PIE: $(cat "$link")"
    # (A link line with -o is a program's; a library's is ar's.)
    programs=0
    for l in $(find "$plain/$name" -path '*/CMakeFiles/*.dir/link.txt' ! -path "$link"); do
        tr ' ' '\n' < "$l" > "$work/words"
        grep -qx -e -o "$work/words" && sed 's|.*/||' "$work/words" | grep -qxFf "$work/$name.libraries" ||
            continue
        programs=$((programs + 1))
        grep -vxFf "$work/words" "$work/$name.options" > "$work/missing" &&
            fail "$name: ${l#"$plain/$name/"} lacks the program's $(tr '\n' ' ' < "$work/missing")"
    done
    [ $programs -gt 0 ] || fail "$name: no test program is linked from the program's libraries"
    if ! cmake --build "$plain/$name" --target start_test -j "$(parallel_jobs 4)" > "$work/$name.log" 2>&1; then
        tail -c 4000 "$work/$name.log"; fail "$name: start_test does not build"
    elif ! "$plain/$name/tests/start_test" > "$work/$name.log" 2>&1; then
        cat "$work/$name.log"; fail "$name: start_test fails"
    fi
fi

# dh with every feature, and with its defaults: Debian's flags once, and
# from the project what dh's defaults leave out (binding at start).
for features in hardening=+all ''; do
    name=dh-${features:-defaults}
    dh_env "$features" > "$work/$name.env"
    grep -q '^CXXFLAGS=.*-fstack-protector-strong' "$work/$name.env" ||
        { cat "$work/$name.env"; fail "dpkg-buildflags gives no CXXFLAGS"; continue; }
    set -f; ifs=$IFS IFS='
'
    set -- $(cat "$work/$name.env")
    IFS=$ifs; set +f
    flags "$name" None DEB_BUILD_MAINT_OPTIONS="$features" "$@"
    check "$name" compile once +-fstack-protector-strong +-Werror=format-security
    check "$name" link once +-Wl,-z,now
done

# The jobs, through the stand-ins.
mkdir "$work/bin" "$work/empty"
for c in cmake ctest cpack make; do
    printf '#!/bin/sh\necho "%s $* ${CXXFLAGS+CXXFLAGS=$CXXFLAGS} ${LDFLAGS+LDFLAGS=$LDFLAGS}" >> "$CALLS"\n' \
        "$c" > "$work/bin/$c"
    chmod 755 "$work/bin/$c"
done
skips=
# jobs SCRIPT OPTIONS BUILD CTEST ARGS...: SCRIPT ARGS... run with
# DEB_BUILD_OPTIONS=OPTIONS (its own status is of no matter, where nothing
# is built but where it skips) must build with -j BUILD (-j alone where
# BUILD is empty), at least once, and run tests with -j CTEST (- where it
# runs none with -j).
jobs() {
    script=$1 options=$2 build=$3 ctest=$4
    shift 4
    what="$script (DEB_BUILD_OPTIONS=$options)"
    : > "$work/calls"
    rm -rf "$work/run" && mkdir "$work/run"
    PATH="$work/bin:$PATH" CALLS=$work/calls DEB_BUILD_OPTIONS=$options \
        sh "$src/$script" "$@" > "$work/run.log" 2>&1 < /dev/null
    if [ $? -eq 77 ]; then
        skips="$skips$(grep '^SKIP: ' "$work/run.log")
"
        return
    fi
    grep '^cmake --build ' "$work/calls" > "$work/runs"
    [ -s "$work/runs" ] || { cat "$work/run.log"; fail "$what built nothing"; return; }
    [ "$ctest" = - ] || grep '^ctest .* -j' "$work/calls" >> "$work/runs" ||
        fail "$what runs no tests with -j"
    awk -v build="$build" -v ctest="$ctest" '{
        got = "none"
        for (i = 1; i < NF; i++) if ($i == "-j") got = $(i + 1) ~ /^[0-9]+$/ ? $(i + 1) : ""
        if ($NF == "-j") got = ""
        if (got != ($1 == "cmake" ? build : ctest)) { print; bad = 1 }
    } END { exit bad }' "$work/runs" > "$work/wrong" ||
        fail "$what runs these with other jobs than -j $build (build), -j $ctest (tests):
$(cat "$work/wrong")"
}
jobs tools/host-suite.sh '' '' 4 soft "$work/run/soft"
jobs tools/host-suite.sh 'parallel=2' 2 2 soft "$work/run/soft"
jobs tools/host-suite.sh 'nocheck parallel=3 nostrip' 3 3 soft "$work/run/soft"
jobs tools/host-suite.sh 'parallel=' '' 4 soft "$work/run/soft"
# dh's flags are this host's package's: the host suites' builds take none.
CXXFLAGS=-O2 LDFLAGS=-Wl,-z,relro jobs tools/host-suite.sh '' '' 4 soft "$work/run/soft"
grep 'FLAGS=' "$work/calls" && fail "tools/host-suite.sh passes on the flags of the build that runs it"
jobs tests/install.sh parallel=2 2 - "$src" 0
jobs tests/install.sh '' 4 - "$src" 0
jobs tests/reproducible.sh parallel=2 2 - "$src" 0 any
jobs tests/reproducible.sh '' 4 - "$src" 0 any
jobs tests/missing_tools.sh parallel=2 2 2 "$src" "$work/empty"
jobs tests/missing_tools.sh '' 4 1 "$src" "$work/empty"
jobs tests/jobserver.sh parallel=2 2 - "$src" OFF
jobs tests/jobserver.sh '' 4 - "$src" OFF
if [ -n "$skips" ] && [ $status -eq 0 ]; then
    printf '%s' "$skips"
    exit 77
fi
exit $status
