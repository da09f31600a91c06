#!/bin/bash
# The editor in a real window: drives it with xdotool under Xvfb, compares screenshots with
# what the headless screen draws for the same input, and checks the exit statuses.
#   editor_session.sh VORLA REPLAY FIXTURES [CLOSE-TOOL]
set -u
vorla=$1 replay=$2 fixtures=$3 closer=${4:-}

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; keep=1; exit 1; }

if [ -z "${VORLA_E2E_INNER:-}" ]; then
    for tool in xvfb-run xdotool import compare; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ -f "$fixtures/EGA.CPI" ] || skip "no fixtures at $fixtures"
    export VORLA_E2E_INNER=1
    # -a: parallel runs get displays of their own.
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

work=$(mktemp -d /tmp/vorla-e2e-XXXXXX)
keep=0
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
    if [ "$keep" = 0 ]; then rm -rf "$work"; else echo "screenshots kept in $work"; fi
}
trap cleanup EXIT
cp "$fixtures/EGA.CPI" "$work/EGA.CPI"

# Starts the editor with these arguments and waits for its window.
start() {
    args=("$@")
    : >"$work/script"
    # The pointer waits outside the window, so that it changes nothing before the session.
    xdotool mousemove 795 595
    "$vorla" "${args[@]}" >"$work/out" 2>"$work/err" &
    pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$wid" ] || fail "no window appeared for: vorla ${args[*]}"
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    geometry=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
    [ "$geometry" = 640x480 ] || fail "the window is $geometry, not 640x480"
}

pause() { sleep 0.15; }

# key XDOTOOL-NAME PC-CODE
key() {
    xdotool key "$1"
    printf 'key %s\n' "$2" >>"$work/script"
    pause
}
# move X Y: the pointer to a place of the window
move() {
    xdotool mousemove --window "$wid" "$1" "$2"
    printf 'mouse %d %d 0\n' "$1" "$2" >>"$work/script"
    pause
}
# The driver's button bits for an X button number (1 left, 2 middle, 3 right).
bits() { case $1 in 1) echo 1 ;; 2) echo 4 ;; 3) echo 2 ;; esac; }
# press BUTTON X Y
press() {
    move "$2" "$3"
    xdotool mousedown "$1"
    printf 'mouse %d %d %d\n' "$2" "$3" "$(bits "$1")" >>"$work/script"
    pause
    xdotool mouseup "$1"
    printf 'mouse %d %d 0\n' "$2" "$3" >>"$work/script"
    pause
}
# drag BUTTON X1 Y1 X2 Y2 ...
drag() {
    local button=$1
    shift
    move "$1" "$2"
    xdotool mousedown "$button"
    printf 'mouse %d %d %d\n' "$1" "$2" "$(bits "$button")" >>"$work/script"
    pause
    shift 2
    local x=0 y=0
    while [ $# -ge 2 ]; do
        x=$1 y=$2
        shift 2
        xdotool mousemove --window "$wid" "$x" "$y"
        printf 'mouse %d %d %d\n' "$x" "$y" "$(bits "$button")" >>"$work/script"
        pause
    done
    xdotool mouseup "$button"
    printf 'mouse %d %d 0\n' "$x" "$y" >>"$work/script"
    pause
}

# shot NAME: the window must come to show what the headless screen shows for the script so far.
shot() {
    "$replay" "$work/script" "$work/$1.want.png" "${args[@]}" || fail "$1: the replay failed"
    local deadline=$((SECONDS + 20)) differ
    while :; do
        import -window "$wid" "$work/$1.got.png" 2>/dev/null
        differ=$(compare -metric AE "$work/$1.got.png" "$work/$1.want.png" null: 2>&1)
        [ "$differ" = 0 ] && break
        [ $SECONDS -ge $deadline ] && fail "$1: the window differs from the headless screen: $differ"
        sleep 0.2
    done
    echo "ok: $1"
}

# finish [HOW]: F10 (or the close button), and the program must end with status 0 and take
# its window along.
finish() {
    local how=${1:-F10}
    if [ "$how" = F10 ]; then xdotool key F10; else "$closer" "$wid" || fail "cannot close the window"; fi
    local i p=$pid
    for i in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$how did not end the program"
    wait "$pid"
    local status=$?
    pid=
    [ "$status" = 0 ] || fail "$how ended with status $status: $(cat "$work/err")"
    [ -z "$(xdotool search --pid "$p" 2>/dev/null)" ] || fail "the window outlived the program"
    echo "ok: $how ends with status 0"
}

# A session with a font file: keys in both modes, code page and height, then the mouse.
start "$work/EGA.CPI"
shot start
key Down 0x5000
key Right 0x4D00
key Right 0x4D00
key space 0x3920
key Down 0x5000
key Return 0x1C0D
key Up 0x4800
key BackSpace 0x0E08
key Tab 0x0F09
key Right 0x4D00
key Down 0x5000
key Tab 0x0F09
key Next 0x5100
key End 0x4F00
shot keys
move 392 184                    # over the height-16 grid: it becomes the current height
press 1 104 56                  # sets pixel (5, 1) at height 8
drag 3 24 264 56 264 88 264 120 264   # clears along row 2 at height 14
shot drawn
press 1 508 184                 # character 0x41 in the height-16 table
press 1 434 20                  # the third code page of the list
press 3 200 3                   # the height on the status row, down
press 2 150 3                   # the code page on the status row, back
move 320 200                    # no region: the pointer shows again
shot mouse
finish

# No file: the reduced menu.
start
shot nofile
finish

# The window's close button ends the program as F10 does.
if [ -n "$closer" ]; then
    start "$work/EGA.CPI"
    key Down 0x5000
    shot close
    finish close
fi

# No display: status 400, seen by the shell as 400 mod 256.
env -u DISPLAY -u WAYLAND_DISPLAY "$vorla" "$work/EGA.CPI" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = $((400 % 256)) ] || fail "without a display the status is $status, not 400 mod 256"
printf '400:Cannot enter graphic mode\n' | cmp -s - "$work/out" ||
    fail "without a display the output is: $(cat "$work/out")"
echo "ok: no display gives 400"
