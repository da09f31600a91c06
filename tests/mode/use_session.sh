#!/bin/bash
# F4 in a real window with no "mode" on PATH: the editor runs the vorla-mode beside it, whose
# prep and sel lines are on the screen during the wait.
#   use_session.sh VORLA TEXT-TOOL FIXTURES
set -u
vorla=$1 text=$2 fixtures=$3

. "$(dirname "$0")/../e2e/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool import compare convert
    [ -f "$fixtures/EGA.CPI" ] || skip "no fixtures at $fixtures"
    [ -x "$(dirname "$vorla")/vorla-mode" ] || skip "vorla-mode is not built beside $vorla"
    into_xvfb "$@"
fi

workdir vorla-e2e-mode
cd "$work" || exit 1
cp "$fixtures/EGA.CPI" EGA.CPI

export PATH=/usr/bin:/bin XDG_STATE_HOME=$work/state
command -v mode >/dev/null && skip "this machine has a mode program on PATH: $(command -v mode)"

# The typed name ends on text row 13 of the save prompt, so the lines begin on row 14.
lines="mode con:cp prep=((437) out.cpi)
vorla-mode: code page 437 prepared from out.cpi: fonts 8x16, 8x14 and 8x8
mode con:cp sel=437
vorla-mode: code page 437 not selected: not on a virtual console"
printf '%s\n' "$lines" | "$text" "$work/expected.png" 14 || fail "the text tool failed"

launch "$vorla" EGA.CPI || fail "no window appeared"
title_begins "EGA.CPI - "

xdotool key --window "$wid" F4
sleep 0.3
xdotool type --window "$wid" --delay 40 "out.cpi"
xdotool key --window "$wid" Return
# The wait begins when the last program has printed its line, however long the two took.
last=$(tail -n 1 <<<"$lines")
comes_back_to expected 0 $(((14 + 3 - 1) * 16)) $((${#last} * 8)) 16
started=$SECONDS
shot waiting
[ $((SECONDS - started)) -lt 5 ] || fail "the screenshot came after the wait had ended"

row=14
while IFS= read -r line; do
    same waiting expected 0 $(((row - 1) * 16)) $((${#line} * 8)) 16 ||
        fail "text row $row does not show: $line"
    row=$((row + 1))
done <<<"$lines"
echo "ok: the prep and sel lines of vorla-mode are on the screen during the wait"

[ -f "$work/state/vorla/prepared/437.cpi" ] || fail "vorla-mode prepared nothing"
[ -f out.cpi ] || fail "F4 did not save out.cpi"

# After the wait the editor redraws and goes on; F10 ends it.
differs_from waiting 0 208 640 16
shot after
same after waiting 0 208 640 16 && fail "the lines are still there after the wait"
finish
echo "ok: the editor went on after the wait and F10 ended it with status 0"
