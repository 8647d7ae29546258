#!/bin/sh
# Empties the tests' scratch folder (their TMPDIR) before they run: whatever
# a test killed at its time-out left there goes, and so does a tmux server
# of the terminal tests still listening on its socket there.
#
# usage: tests/scratch.sh DIR
set -u
dir=$1
# (Named from its own folder: the whole path may be longer than a
# socket's may be.)
for sock in "$dir"/*/tmux.sock; do
    [ -S "$sock" ] && (cd "${sock%/*}" && tmux -S tmux.sock kill-server 2>/dev/null)
done
rm -rf "$dir" && mkdir -p "$dir"
