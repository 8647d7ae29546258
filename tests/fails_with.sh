#!/bin/sh
# A command that must fail: it ends with a status other than 0, and what it
# writes names TEXT (grep -F), the fault it must report.  A command that
# prints the fault's name and succeeds all the same fails here.
#
# usage: tests/fails_with.sh TEXT COMMAND [ARGS...]
set -u
text=$1
shift
out=$("$@" 2>&1)
status=$?
printf '%s\n' "$out" | head -c 20000
if [ $status -eq 0 ]; then
    echo "FAIL: the command succeeded; it must fail, naming: $text"
    exit 1
fi
if ! printf '%s\n' "$out" | grep -qF -- "$text"; then
    echo "FAIL: the command failed (status $status) without naming: $text"
    exit 1
fi
echo "failed as it must (status $status), naming: $text"
