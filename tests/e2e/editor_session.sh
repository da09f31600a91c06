#!/bin/bash
# The editor in a real window: drives it with xdotool under Xvfb, compares screenshots with
# what the headless screen draws for the same input, and checks the exit statuses.
#   editor_session.sh VORLA REPLAY FIXTURES [CLOSE-TOOL]
set -u
vorla=$1 replay=$2 fixtures=$3 closer=${4:-}

. "$(dirname "$0")/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool import compare
    [ -f "$fixtures/EGA.CPI" ] || skip "no fixtures at $fixtures"
    into_xvfb "$@"
fi

workdir vorla-e2e
cp "$fixtures/EGA.CPI" "$work/EGA.CPI"

# Starts the editor with these arguments and waits for its window.
start() {
    args=("$@")
    : >"$work/script"
    launch "$vorla" "${args[@]}" || fail "no window appeared for: vorla ${args[*]}"
    geometry=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
    [ "$geometry" = 640x480 ] || fail "the window is $geometry, not 640x480"
}

pause() { sleep 0.15; }

# key XDOTOOL-NAME PC-CODE: unlike the shared key, also writes the key into the replay script.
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

# shot NAME: the window must come to show what the headless screen shows for the script so far
# (here a shot is compared with the replay, not just waited on to settle).
shot() {
    "$replay" "$work/script" "$work/$1.want.png" "${args[@]}" || fail "$1: the replay failed"
    window_shows "$1"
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
finish F10 y                    # the pixels drawn are not saved: y lets them go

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
