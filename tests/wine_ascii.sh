#!/bin/sh
# Runs a test program under wine from a copy in a folder of its own under
# /tmp, and in that folder: GoogleTest's death tests start the program
# again by its path and in its working folder, both in the ANSI code page,
# which cannot hold every character of a path that is not ASCII.
#
# usage: tests/wine_ascii.sh WINE PROGRAM [ARGUMENT...]
set -u
wine=$1 program=$2
shift 2
dir=$(mktemp -d /tmp/biascalc-wine.XXXXXX) || exit 1
trap 'rm -rf "$dir"' EXIT
trap 'exit 1' HUP INT TERM
cp "$program" "$dir/" && cd "$dir" || exit 1
"$wine" "$dir/${program##*/}" "$@"
