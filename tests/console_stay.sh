#!/bin/sh
# Windows: the window of a console of the program's own (wine's wineconsole,
# as Explorer opens one on a double-click) is named by the program and stays
# at each end: the menu's 999, a unit typed after the last entry ("0.6V",
# whose V the menu reads), Ctrl+C at a prompt.  (wine's console passes
# Ctrl+Z on as a byte, where Windows ends the input there.)  Its title becomes "(Inactive biascalc)", the program
# waits, and one key closes it.  Started from cmd, in cmd's console, it ends
# at once after the menu, and cmd goes on.  The windows are drawn on an Xvfb
# display of the test's own and typed at through XTEST; every wait is
# bounded.  With BIASCALC_SCREENSHOTS set to a folder, each window is saved
# there, as it stays and as cmd goes on (ImageMagick's import).
#
# usage: console_stay.sh BIASCALC
#   RUN  (environment) the emulator (wine), as the suite starts it
set -u
bin=$1
for tool in Xvfb:xvfb xdotool:xdotool; do
    command -v "${tool%%:*}" >/dev/null 2>&1 ||
        { echo "SKIP: the console window test needs ${tool%%:*} (Debian package ${tool#*:})"; exit 77; }
done
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# wine draws its windows on the display that its prefix's first process
# had: the suite's prefix has none, so the test makes one of its own (in
# ASCII, under /tmp), whose server it ends.
tmp=$(mktemp -d /tmp/biascalc-stay.XXXXXX) || exit 1
WINEPREFIX=$tmp/prefix
export WINEPREFIX
xvfb='' pid=''
stop() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi
    env -u TMPDIR "$server" -k 2>/dev/null && env -u TMPDIR "$server" -w 2>/dev/null
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; fi
}
trap 'stop; rm -rf "$tmp"' EXIT
trap 'exit 1' HUP INT TERM
fail() { echo "$*"; exit 1; }

# A display of its own: Xvfb picks a free one and names it on descriptor 4.
Xvfb -displayfd 4 -noreset -screen 0 1024x768x24 -nolisten tcp 4>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
tries=300
until [ -s "$tmp/display" ]; do
    tries=$((tries - 1))
    if [ $tries -le 0 ] || ! kill -0 "$xvfb" 2>/dev/null; then fail "Xvfb did not start"; fi
    sleep 0.1
done
DISPLAY=:$(cat "$tmp/display")
export DISPLAY
${RUN:-} wineboot --init >/dev/null 2>&1
# The console's font, one with the Japanese characters.
${RUN:-} reg add 'HKCU\Console' /v FaceName /d 'VL Gothic' /f >/dev/null 2>&1

# window NAME SECONDS: the id of the window so named, once it stands.
window() {
    tries=$(($2 * 10))
    while :; do
        # shellcheck disable=SC2016  # a sed script: \& and $ are sed's
        w=$(xdotool search --name "^$(printf '%s' "$1" | sed 's/[][\\.*^$()]/\\&/g')\$" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        tries=$((tries - 1))
        if [ $tries -le 0 ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "no window named \"$1\" within $2 s; the windows:" >&2
            for w in $(xdotool search --name . 2>/dev/null); do xdotool getwindowname "$w" >&2; done
            return 1
        fi
        sleep 0.1
    done
}
ended() {  # ended SECONDS: the program's console has gone
    tries=$(($1 * 10))
    while kill -0 "$pid" 2>/dev/null; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.1
    done
    wait "$pid"
    pid=
}
shot() {  # shot NAME
    if [ -n "${BIASCALC_SCREENSHOTS:-}" ] && command -v import >/dev/null 2>&1; then
        import -window root -crop 700x430+0+0 "$BIASCALC_SCREENSHOTS/$1.png"
    fi
}
# typed WINDOW KEYS...: each argument a line typed and Enter, or a key by its X name (ctrl+c)
typed() {
    w=$1
    shift
    xdotool windowfocus --sync "$w"
    for k in "$@"; do
        case $k in
        ctrl+*) xdotool key --delay 30 "$k" ;;
        *) xdotool type --delay 20 -- "$k" && xdotool key Return ;;
        esac
    done
}

# The program on a console of its own: named "biascalc", staying at its end.
for case in menu:'12 999 470 4.7 100 0.6':999 unit:'12 999 470 4.7 100 0.6V' ctrl-c:'12 999 470':ctrl+c; do
    name=${case%%:*}
    keys=${case#*:}
    ${RUN:-} wineconsole "$bin" >/dev/null 2>&1 &
    pid=$!
    # wine starts slowly at first, more so beside other tests
    w=$(window biascalc 120) || exit 1
    old_ifs=$IFS
    IFS=:
    # shellcheck disable=SC2086  # the keys, split at the colons
    set -- $keys
    IFS=$old_ifs
    for k in "$@"; do
        case $k in
        *) typed "$w" "$k" ;;
        esac
    done
    window "(Inactive biascalc)" 30 >/dev/null || fail "$name: the window did not stay, with its title, at the end"
    kill -0 "$pid" 2>/dev/null || fail "$name: the program ended without a key"
    shot "stay-$name"
    xdotool key --window "$w" space 2>/dev/null || xdotool key space
    ended 30 || fail "$name: a key did not close the staying window"
    echo "$name: the window stayed, titled (Inactive biascalc), until a key"
done

# From cmd, in cmd's console, started by its name in its folder as a
# person types it: the program ends after the menu, and the command after
# it (cmd's title, which && runs only for a program that ran and ended with
# status 0) runs with no key pressed.
cd "$(dirname "$bin")" || exit 1
${RUN:-} wineconsole cmd /k "$(basename "$bin" .exe) && title cmd goes on" >/dev/null 2>&1 &
pid=$!
w=$(window 'C:\windows\system32\cmd.exe' 120) || exit 1
typed "$w" '12 999 470 4.7 100 0.6' 999
window "cmd goes on" 30 >/dev/null || fail "from cmd: the program did not end after the menu with status 0"
shot "from-cmd"
typed "$w" exit
ended 30 || fail "cmd did not end"
echo "from cmd: the program ended at once, with no stay"
