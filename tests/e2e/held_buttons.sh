#!/bin/bash
# The mouse rules that act on every pass while a button is held, and the pointer following,
# in a real window: the editor sleeps between events, so each of these must still come.
# Compared with the headless screen of the same input, which repeats the state the real
# pointer keeps reporting once more after each key.
#   held_buttons.sh VORLA REPLAY WATCH FIXTURES
set -u
vorla=$1 replay=$2 watch=$3 fixtures=$4

. "$(dirname "$0")/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool import compare
    [ -f "$fixtures/EGA.CPI" ] || skip "no fixtures at $fixtures"
    into_xvfb "$@"
fi

workdir vorla-held
cp "$fixtures/EGA.CPI" "$work/EGA.CPI"
: >"$work/script"
launch "$vorla" "$work/EGA.CPI" || fail "no window appeared"

pause() { sleep 0.3; }
record() { printf '%s\n' "$*" >>"$work/script"; }
# at X Y [BITS]: the pointer there (buttons as they are), recorded with these button bits
at() {
    xdotool mousemove --window "$wid" "$1" "$2"
    record mouse "$1" "$2" "${3:-0}"
    pause
}
down() { xdotool mousedown "$1"; record mouse "$2" "$3" "$4"; pause; }
up() { xdotool mouseup "$1"; record mouse "$2" "$3" 0; pause; }
# press KEY CODE X Y BITS: a key while the pointer rests at (X, Y) with those buttons; the
# next pass reads the pointer again
press() {
    xdotool key --window "$wid" "$1"
    record key "$2"
    record mouse "$3" "$4" "$5"
    pause
}
shot() {
    "$replay" "$work/script" "$work/$1.want.png" "$work/EGA.CPI" || fail "$1: the replay failed"
    window_shows "$1"
}

# A held left button over a grid pixel sets it again on the pass after Space inverted it.
at 60 80
down 1 60 80 1
press space 0x3920 60 80 1
up 1 60 80
shot "left held sets again after a key"

# A held middle button inverts its pixel once as it goes down, and never again while it
# rests there, however long the editor sleeps meanwhile.
at 76 80
down 2 76 80 4
held=$("$watch" "$wid" 72 88 1000) # the middle of the cell, inside the cursor
up 2 76 80
echo "middle held still for 1 s: $held"
[ "$(echo "$held" | awk '{print $2}')" = 0 ] || fail "the pixel changed while the middle button rested"
shot "middle held inverts once"

# A held button over a table selects the character under it again after a key moved away.
at 200 60
down 1 200 60 1
press Right 0x4D00 200 60 1
up 1 200 60
shot "table held selects again after a key"

# Resting over a grid, the pointer undoes a Tab at once, and the cursor follows it after a
# long rest.
at 92 96
sleep 1
press Tab 0x0F09 92 96 0
sleep 1
at 108 96
shot "the cursor follows after a rest and a key"

finish F10 y # the pixels set are not saved: y lets them go
