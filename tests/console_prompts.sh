#!/bin/sh
# Windows: at a console, each prompt shows before the program waits for its
# entry.  The program runs on a console of its own (script), its output
# there and its input a pipe; each entry of a cycle is typed only once the
# prompt that asks for it is on the console, so a program that keeps its
# output until its buffer fills shows nothing and the test fails at the
# first prompt.  Every wait is bounded.
#
# usage: console_prompts.sh BIASCALC
#   RUN  (environment) the emulator (wine)
set -u
bin=$1
command -v script >/dev/null 2>&1 ||
    { echo "SKIP: the console test needs script (Debian package bsdutils)"; exit 77; }
tmp=$(mktemp -d) || exit 1
pid=
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$tmp"' EXIT
trap 'exit 1' HUP INT TERM
mkfifo "$tmp/in" || exit 1
# Open both ways, so that opening it waits for no reader.
exec 3<>"$tmp/in"

# The console's screen, as script copies it, bounded at 1 MB.
(ulimit -f 2048 && exec script -qfec "env LC_ALL=C.UTF-8 ${RUN:-} '$bin' < '$tmp/in'" /dev/null \
    < /dev/null > "$tmp/screen" 2>&1) &
pid=$!

# wait_for TEXT COUNT SECONDS: until TEXT stands COUNT times on the screen.
wait_for() {
    tries=$(($3 * 10))
    while [ "$(grep -o "$1" "$tmp/screen" 2>/dev/null | wc -l)" -lt "$2" ]; do
        tries=$((tries - 1))
        if [ $tries -le 0 ] || ! kill -0 "$pid" 2>/dev/null; then
            if kill -0 "$pid" 2>/dev/null; then
                echo "waited $3 s for \"$1\" to stand $2 times on the console; it shows:"
            else
                echo "the program ended before \"$1\" stood $2 times on the console; it shows:"
            fi
            head -c 4000 "$tmp/screen"
            exit 1
        fi
        sleep 0.1
    done
}

n=0
for entry in 12 999 470 4.7 100 0.6; do
    n=$((n + 1))
    # wine starts slowly at first, more so beside other tests
    wait_for "？" $n $([ $n -eq 1 ] && echo 120 || echo 30)
    echo "$entry" >&3
done
wait_for "選択してください。" 1 30
echo 999 >&3

tries=300
while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries - 1))
    [ $tries -gt 0 ] || { echo "the program did not end after its last entry"; exit 1; }
    sleep 0.1
done
wait "$pid"
status=$?
pid=
grep -q "コレクタ電圧は  6.30" "$tmp/screen" ||
    { echo "the cycle's result is not on the console:"; head -c 4000 "$tmp/screen"; exit 1; }
[ $status -eq 0 ] || { echo "exit status $status, expected 0"; exit 1; }
echo "each of 7 prompts shown before its entry was typed"
