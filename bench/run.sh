#!/bin/bash
# Whole-process measurements of biascalc on a batch of cycles, each the
# median of several runs, with the reference measured in the same run:
#   cycles per second, file to /dev/null;
#   through a pipe, against cat moving the same output bytes the same way;
#   instructions per cycle (callgrind, 10,000 cycles);
#   start-up of a one-cycle run against a static C program printing a line.
# Then the pieces, with Google Benchmark.
#
# usage: bench/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench  # the bench preset's
cmake -S "$root" --preset bench >/dev/null
cmake --build "$build" -j >/dev/null
bin=$build/biascalc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cycle=$'12\n999\n470\n4.7\n100\n0.6'
batch() {  # batch N FILE: N cycles, each with the selection 1 but the last with 999
    { (set +o pipefail; yes "$cycle"$'\n1' | head -n $((7 * ($1 - 1)))); printf '%s\n999\n' "$cycle"; } > "$2"
}
batch 1000000 "$work/batch"
batch 10000 "$work/batch10k"
batch 1 "$work/one"

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
time_of() {  # time_of RUNS COMMAND...: median microseconds
    local runs=$1; shift
    for ((r = 0; r < runs; r++)); do
        local t0; t0=$(now); "$@"; echo $(($(now) - t0))
    done | median
}

to_null() { "$bin" < "$work/batch" > /dev/null; }
through_pipe() { "$bin" < "$work/batch" | cat > /dev/null; }
cat_pipe() { cat "$work/out" | cat > /dev/null; }
one_cycle() { for ((i = 0; i < 200; i++)); do "$bin" < "$work/one" > /dev/null; done; }
hello() { for ((i = 0; i < 200; i++)); do "$build/bench/hello_static" > /dev/null; done; }

"$bin" < "$work/batch" > "$work/out"
t_null=$(time_of 5 to_null)
t_pipe=$(time_of 5 through_pipe)
t_cat=$(time_of 5 cat_pipe)
t_one=$(time_of 5 one_cycle)
t_hello=$(time_of 5 hello)
ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" < "$work/batch10k" 2>&1 >/dev/null |
     sed -n 's/.*refs: *//p' | tr -d ,)

awk -v tn="$t_null" -v tp="$t_pipe" -v tc="$t_cat" -v to="$t_one" -v th="$t_hello" -v ir="$ir" \
    -v bytes="$(wc -c < "$work/out")" 'BEGIN {
    cps = 1000000 / (tn / 1e6); pr = tp / tc; ipc = ir / 10000; su = to / th
    printf "| measure | measured | target | met |\n|---|---|---|---|\n"
    printf "| cycles per second, file to /dev/null | %.0f | >= 1,000,000 | %s |\n", cps, (cps >= 1e6 ? "yes" : "no")
    printf "| through a pipe, time / cat'"'"'s time (%.0f MB out) | %.2f | <= 2.00 | %s |\n", bytes / 1e6, pr, (pr <= 2 ? "yes" : "no")
    printf "| instructions per cycle (callgrind, 10,000 cycles) | %.0f | <= 2,500 | %s |\n", ipc, (ipc <= 2500 ? "yes" : "no")
    printf "| start-up, one cycle / static C hello | %.2f | <= 1.50 | %s |\n", su, (su <= 1.5 ? "yes" : "no")
}'
echo
"$build/bench/pieces" --benchmark_min_time=0.2 2>/dev/null | sed -n '/^Benchmark/,$p'
