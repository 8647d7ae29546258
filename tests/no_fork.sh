#!/bin/sh
# The process-level tests on a machine where they can start no process or
# get no terminal (no_fork.cpp, loaded into each test program alone): each
# program ends within its bound, signals nothing (no kill reaches the
# stand-in: a failed fork's -1 would have been every process the test may
# signal) and says what it lacks.
#
# And the helper that they signal through, given what is no child's pid.
#
# usage: tests/no_fork.sh SHIM FAULT_TESTS CURSOR_TESTS TERMINAL_TESTS SIGNAL_CHILD_PROBE
set -u
fault=$2 cursor=$3 terminal=$4 probe=$5
work=$(mktemp -d) || exit 1
# LD_PRELOAD splits its list at blanks: the stand-in from a folder of its own.
lib=$(mktemp -d /tmp/biascalc-no-fork.XXXXXX) || exit 1
trap 'rm -rf "$work" "$lib"' EXIT
shim=$lib/no_fork.so
cp "$1" "$shim" || exit 1
trap 'exit 1' HUP INT TERM
status=0
fail() { echo "FAIL: $*"; status=1; }

# check WHAT PATTERN PROGRAM [ARGS...]: PROGRAM with the stand-in ends in
# 120 s, signals nothing, and its output matches PATTERN (grep -E).
check() {
    what=$1 want=$2
    shift 2
    : > "$work/kills"
    NO_FORK_LOG="$work/kills" timeout -s KILL 120 \
        sh -c 'export LD_PRELOAD="$0"; exec "$@"' "$shim" "$@" > "$work/out" 2>&1
    [ $? -eq 137 ] && fail "$what: not ended within 120 s"
    if [ -s "$work/kills" ]; then
        fail "$what signalled what it did not start:"
        cat "$work/kills"
    fi
    if ! grep -qE -- "$want" "$work/out"; then
        fail "$what: its output does not say '$want':"
        head -c 4000 "$work/out"
    fi
    echo "$what: $(grep -oE -- "$want" "$work/out" | head -1)"
}

check "fault tests, no fork" 'fork: Resource temporarily unavailable' "$fault"
check "cursor tests, no terminal" 'the cursor tests need a pseudo-terminal' "$cursor"
check "terminal tests, no terminal" 'the terminal tests need a pseudo-terminal' "$terminal" --gtest_filter='Terminal.*'
export NO_FORK_KEEP_PTY=1
check "cursor tests, no forkpty" 'forkpty: No such file or directory' "$cursor"
check "wide terminal tests, no fork" 'cannot start Xvfb: fork|the wide terminal tests need' \
    "$terminal" --gtest_filter='WideTerminal.*'
check "signal_child, no child's pid" 'given -1 and 0: done' "$probe"
exit $status
