#!/bin/bash
# Whole-process measurements of biascalc on a batch of cycles, each the
# median of several runs, with the reference measured in the same run:
#   cycles per second, file to /dev/null;
#   through a pipe, against cat moving the same output bytes the same way;
#   instructions per cycle (callgrind, 10,000 cycles);
#   start-up of a one-cycle run against a static C program printing a line,
#   for the program as built by default (linked dynamically, as the .deb's)
#   and for the static single file (-DBIASCALC_STATIC=ON).
# With a git revision BEFORE, that version's program is built as well, by
# its own bench preset (linked as that version linked it by default), and
# measured in the same run, the two in turn.  Then the pieces, with Google
# Benchmark.
#
# usage: bench/run.sh [BEFORE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench  # the bench preset's
cmake -S "$root" --preset bench >/dev/null
cmake --build "$build" -j >/dev/null
# The static single file, for its start-up beside the default program's.
static=$root/build-bench-static  # the bench-static preset's
cmake -S "$root" --preset bench-static >/dev/null
cmake --build "$static" -j --target biascalc >/dev/null
work=$(mktemp -d)
trap 'if [ -n "${before:-}" ]; then git -C "$root" worktree remove --force "$work/src"; fi; rm -rf "$work"' EXIT
before=${1:-}
versions=now
bin_now=$build/biascalc
if [ -n "$before" ]; then
    git -C "$root" worktree add --detach "$work/src" "$before" >/dev/null 2>&1
    cmake -S "$work/src" --preset bench >/dev/null  # that version's own
    cmake --build "$work/src/build-bench" -j --target biascalc >/dev/null
    bin_before=$work/src/build-bench/biascalc
    versions="now before"
fi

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
one_cycle_static() { for ((i = 0; i < 200; i++)); do "$static/biascalc" < "$work/one" > /dev/null; done; }
hello() { for ((i = 0; i < 200; i++)); do "$build/bench/hello_static" > /dev/null; done; }

# Each measure for each version in turn, so that both see the same machine.
declare -A t_null t_pipe t_one ir
for v in $versions; do
    bin_var=bin_$v
    "${!bin_var}" < "$work/batch" > "$work/out.$v"
done
cmp -s "$work/out.now" "$work/out.${versions##* }" || echo "note: the versions write different bytes"
cp "$work/out.now" "$work/out"
for v in $versions; do bin_var=bin_$v; bin=${!bin_var}; t_null[$v]=$(time_of 5 to_null); done
for v in $versions; do bin_var=bin_$v; bin=${!bin_var}; t_pipe[$v]=$(time_of 5 through_pipe); done
t_cat=$(time_of 5 cat_pipe)
for v in $versions; do bin_var=bin_$v; bin=${!bin_var}; t_one[$v]=$(time_of 5 one_cycle); done
t_one_static=$(time_of 5 one_cycle_static)
t_hello=$(time_of 5 hello)
for v in $versions; do
    bin_var=bin_$v
    ir[$v]=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "${!bin_var}" < "$work/batch10k" 2>&1 >/dev/null |
             sed -n 's/.*refs: *//p' | tr -d ,)
done

row() {  # row VERSION: its figures, tab-separated
    awk -v tn="${t_null[$1]}" -v tp="${t_pipe[$1]}" -v tc="$t_cat" -v to="${t_one[$1]}" -v th="$t_hello" \
        -v ir="${ir[$1]}" 'BEGIN { printf "%.0f\t%.2f\t%.0f\t%.2f\n", 1000000 / (tn / 1e6), tp / tc, ir / 10000, to / th }'
}
fig_now=$(row now)$(awk -v ts="$t_one_static" -v th="$t_hello" 'BEGIN { printf "\t%.2f", ts / th }')
fig_before=$( [ -n "$before" ] && row before || printf '\t\t\t\n')
awk -F'\t' -v now="$fig_now" -v was="$fig_before" -v before="$before" -v bytes="$(wc -c < "$work/out")" \
    -v us="$((t_one[now] / 200)) $((t_one_static / 200))" 'BEGIN {
    split(now, n, "\t"); split(was, b, "\t"); split(us, u, " ")
    printf "| measure | measured |%s target |\n|---|---|%s---|\n", before != "" ? " " before " |" : "", before != "" ? "---|" : ""
    m[1] = "cycles per second, file to /dev/null"; g[1] = ">= 1,000,000"
    m[2] = sprintf("through a pipe, time / cat'"'"'s time (%.0f MB out)", bytes / 1e6); g[2] = "<= 1.00"
    m[3] = "instructions per cycle (callgrind, 10,000 cycles)"; g[3] = "reported"
    m[4] = sprintf("start-up, one cycle / static C hello (%s us a run)", u[1]); g[4] = "<= 1.50"
    m[5] = sprintf("start-up, the static program / static C hello (%s us a run)", u[2]); g[5] = "<= 1.50"
    for (i = 1; i <= 5; i++)
        printf "| %s | %s |%s %s |\n", m[i], n[i], before != "" ? " " b[i] " |" : "", g[i]
}'
echo
"$build/bench/pieces" --benchmark_min_time=0.2 2>/dev/null | sed -n '/^Benchmark/,$p'
