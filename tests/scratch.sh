#!/bin/sh
# Empties the tests' scratch folder (their TMPDIR) before they run: whatever
# a test killed at its time-out left there goes, and so does a tmux server
# of the terminal tests still listening on its socket there.
#
# usage: tests/scratch.sh DIR
set -u
dir=$1
for sock in "$dir"/*/tmux.sock; do
    [ -S "$sock" ] && tmux -S "$sock" kill-server 2>/dev/null
done
rm -rf "$dir" && mkdir -p "$dir"
