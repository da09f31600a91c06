#!/usr/bin/env bash
# A display server that answers only a moment after the editor starts (one starting, or one a
# desktop ends with its last client and starts again for the next): the editor still opens
# its window instead of ending with 400.
#   late_display.sh VORLA FIXTURES
# Exit status 77 skips the test when a tool it needs is missing.
set -uo pipefail
vorla=$1 fixtures=$2
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

fail() {
    echo "FAIL: $*"
    cat "$work/out" "$work/err" 2>/dev/null
    exit 1
}

work=$(mktemp -d /tmp/vorla-late-XXXXXX)
pid= xpid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number that no server has, chosen at random so that parallel runs differ.
number=
for _ in $(seq 50); do
    n=$((300 + RANDOM % 600))
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        number=$n
        break
    fi
done
[ -n "$number" ] || fail "no free display number"

# As the desktop entry starts it: no terminal, nothing on standard input.
DISPLAY=:$number setsid "$vorla" "$fixtures/EGA.CPI" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
sleep 0.2
Xvfb ":$number" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb" 2>&1 &
xpid=$!

# xdotool itself gives up at once on a display not yet there: asked until the window shows.
wid=
for _ in $(seq 300); do
    wid=$(DISPLAY=:$number xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$wid" ] || fail "no window appeared once the display answered"
kill -0 "$pid" 2>/dev/null || fail "the editor ended"
[ ! -s "$work/out" ] || fail "the editor printed: $(cat "$work/out")"
echo "ok: the window opened on a display that answered late"
