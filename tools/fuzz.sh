#!/bin/sh
# Runs each libFuzzer target for SECONDS seconds (default 60), from its seeds
# and the corpus it has grown in build-fuzz/.  Exits non-zero on any finding;
# the input that shows it is left as build-fuzz/crash-* (or leak-, timeout-).
#
# usage: tools/fuzz.sh [SECONDS]
set -eu
secs=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz  # the fuzz preset's
cmake -S "$root" --preset fuzz >/dev/null
cmake --build "$build" -j >/dev/null

seeds_dialogue=$(ls "$root"/tests/golden/*.in | tr '\n' ',' | sed 's/,$//')
for t in scan dialogue design; do
    corpus=$build/corpus-$t
    mkdir -p "$corpus"
    if [ $t = dialogue ]; then
        set -- -seed_inputs="$seeds_dialogue" "$corpus"
    else
        set -- "$corpus" "$root/fuzz/seeds/$t"
    fi
    echo "== ${t}_fuzz, $secs s"
    status=0
    "$build/fuzz/${t}_fuzz" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/" "$@" \
        > "$build/$t.log" 2>&1 || status=$?
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$build/$t.log" || true
    if [ $status -ne 0 ]; then
        tail -40 "$build/$t.log"
        echo "fuzzing ${t}_fuzz found a fault (status $status): see $build"
        exit 1
    fi
done
echo "fuzzing found nothing"
