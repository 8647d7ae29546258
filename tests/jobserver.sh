#!/bin/sh
# The suite under make's jobserver, as a Debian package's build runs it
# (`make -jN test`): a real make -j2 runs ctest, whose test runs the
# ctest of a copy of the sources, built here, whose package test runs
# cpack, whose preinstall step runs make.  Each ctest keeps its log open,
# at the numbers that the first make's MAKEFLAGS name for its jobserver's
# pipe (which make closes for ctest); a make 4.3 that inherits those
# MAKEFLAGS takes the logs for the pipe and stops ("read jobs pipe: Bad
# file descriptor").  The suite's tests must run without them.
#
# usage: tests/jobserver.sh SOURCE_DIR NO_SKIP
set -u
src=$1 no_skip=$2
. "$src/tools/parallel.sh"
for c in make:make cpack:cmake; do
    command -v "${c%%:*}" >/dev/null 2>&1 ||
        { echo "SKIP: the jobserver test needs ${c%%:*} (Debian package ${c#*:})"; exit 77; }
done
# The copy in a folder of its own under /tmp: make takes no blank in a
# rule's path.
work=$(mktemp -d /tmp/biascalc-jobserver.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
mkdir "$work/src" "$work/outer"
for f in "$src"/* "$src"/.[!.]*; do
    case ${f##*/} in build*|.git|'.[!.]*') ;; *) cp -R "$f" "$work/src/" ;; esac
done
# Built before, with no jobserver: the test is of cpack's make.
if ! { cmake -S "$work/src" -B "$work/build" -G "Unix Makefiles" -DBIASCALC_HOST_SUITES=OFF \
           -DBIASCALC_NO_SKIP="$no_skip" &&
       cmake --build "$work/build" -j "$(parallel_jobs 4)"; } > "$work/log" 2>&1; then
    tail -c 20000 "$work/log"; echo "FAIL: the copy does not build"; exit 1
fi
cat > "$work/outer/CTestTestfile.cmake" <<END
add_test(nested ctest --test-dir "$work/build" -R "^package_deb\$" --timeout 300 -V)
END
printf 'test:\n\tctest --test-dir "%s" --timeout 400 -V\n' "$work/outer" > "$work/Makefile"
make -j2 -C "$work" test > "$work/out" 2>&1 < /dev/null
rc=$?
skip=$(grep -m1 'SKIP: ' "$work/out")
if [ $rc -eq 0 ] && [ -n "$skip" ]; then
    echo "$skip"
    exit 77
fi
if [ $rc -ne 0 ] || ! grep -q 'package_deb .* Passed' "$work/out"; then
    tail -c 20000 "$work/out"
    echo "FAIL: the package test under make -j2 and two ctests (status $rc)"
    exit 1
fi
echo "the package test passed under make -j2 and two ctests"
