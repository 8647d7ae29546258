#!/bin/sh
# The scripts configure each build through its preset (CMakePresets.json),
# so that a script and the build it names cannot drift apart: every line
# that configures a build takes --preset and a preset that exists, and
# gives no -D or emcmake of its own (but BIASCALC_NO_SKIP, which a suite
# passes on to the builds it makes: whether a skip fails is the caller's).
#
# usage: tests/presets.sh SOURCE_DIR
set -u
cd "$1" || exit 1
presets=" $(cmake --list-presets | sed -n 's/^ *"\([^"]*\)".*/\1/p' | tr '\n' ' ') "
status=0
# The lines that configure: emcmake, or cmake with a source or build dir or
# a preset but not --build; comments left out.
lines=$(grep -Hn 'emcmake\|cmake .*\(-S\|-B\|--preset\)' tools/*.sh bench/*.sh web/*.sh .ci/run |
        grep -v -- '--build' | grep -v '^[^:]*:[0-9]*: *#')
while IFS= read -r line; do
    [ -n "$line" ] || continue
    at=$(echo "$line" | cut -d: -f1,2)
    text=$(echo "${line#*:*:}" | sed 's/^ *//')
    name=$(echo "$text" | sed -n 's/.*--preset[ =]"\{0,1\}\([^" ]*\).*/\1/p')
    if [ -z "$name" ] || echo "$text" | sed 's/ -DBIASCALC_NO_SKIP=[^ ]*//' | grep -q 'emcmake\| -D'; then
        echo "$at: configures without a preset: $text"
        status=1
    fi
    case $name in
    ''|\$*) ;;  # none, or chosen by the script's argument
    *) case $presets in
       *" $name "*) ;;
       *) echo "$at: no preset $name in CMakePresets.json"; status=1 ;;
       esac ;;
    esac
done <<END
$lines
END
exit $status
