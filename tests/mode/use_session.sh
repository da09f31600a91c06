#!/bin/bash
# F4 in a real window with no "mode" on PATH: the editor runs the vorla-mode beside it, whose
# prep and sel lines are on the screen during the wait.
#   use_session.sh VORLA TEXT-TOOL FIXTURES
set -u
vorla=$1 text=$2 fixtures=$3

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; keep=1; exit 1; }

if [ -z "${VORLA_E2E_INNER:-}" ]; then
    for tool in xvfb-run xdotool import compare convert; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ -f "$fixtures/EGA.CPI" ] || skip "no fixtures at $fixtures"
    [ -x "$(dirname "$vorla")/vorla-mode" ] || skip "vorla-mode is not built beside $vorla"
    export VORLA_E2E_INNER=1
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

work=$(mktemp -d /tmp/vorla-e2e-mode-XXXXXX)
keep=${VORLA_E2E_KEEP:-0}
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
    if [ "$keep" = 0 ]; then rm -rf "$work"; else echo "screenshots kept in $work"; fi
}
trap cleanup EXIT
cd "$work" || exit 1
cp "$fixtures/EGA.CPI" EGA.CPI

export PATH=/usr/bin:/bin XDG_STATE_HOME=$work/state
command -v mode >/dev/null && skip "this machine has a mode program on PATH: $(command -v mode)"

xdotool mousemove 795 595
"$vorla" EGA.CPI >"$work/out" 2>"$work/err" &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.5

# shot NAME: a screenshot once the window has stopped changing.
shot() {
    local deadline=$((SECONDS + 20)) previous="$work/$1.prev.png"
    import -window "$wid" "$previous" 2>/dev/null
    while :; do
        sleep 0.3
        import -window "$wid" "$work/$1.png" 2>/dev/null
        [ "$(compare -metric AE "$work/$1.png" "$previous" null: 2>&1)" = 0 ] && break
        [ $SECONDS -ge $deadline ] && fail "$1: the window does not settle"
        cp "$work/$1.png" "$previous"
    done
    rm -f "$previous"
}

xdotool key --window "$wid" F4
sleep 0.3
xdotool type --window "$wid" --delay 40 "out.cpi"
xdotool key --window "$wid" Return
started=$SECONDS
shot waiting
[ $((SECONDS - started)) -lt 5 ] || fail "the screenshot came after the wait had ended"

# The typed name ends on text row 13 of the save prompt, so the lines begin on row 14.
lines="mode con:cp prep=((437) out.cpi)
vorla-mode: code page 437 prepared from out.cpi: fonts 8x16, 8x14 and 8x8
mode con:cp sel=437
vorla-mode: code page 437 not selected: not on a virtual console"
printf '%s\n' "$lines" | "$text" "$work/expected.png" 14 || fail "the text tool failed"
row=14
while IFS= read -r line; do
    geometry="$((${#line} * 8))x16+0+$(((row - 1) * 16))"
    convert "$work/waiting.png" -crop "$geometry" +repage "$work/got.png"
    convert "$work/expected.png" -crop "$geometry" +repage "$work/want.png"
    [ "$(compare -metric AE "$work/got.png" "$work/want.png" null: 2>&1)" = 0 ] ||
        fail "text row $row does not show: $line"
    row=$((row + 1))
done <<<"$lines"
echo "ok: the prep and sel lines of vorla-mode are on the screen during the wait"

[ -f "$work/state/vorla/prepared/437.cpi" ] || fail "vorla-mode prepared nothing"
[ -f out.cpi ] || fail "F4 did not save out.cpi"

# After the wait the editor redraws and goes on; F10 ends it.
sleep 5
shot after
convert "$work/after.png" -crop 640x16+0+208 +repage "$work/got.png"
convert "$work/waiting.png" -crop 640x16+0+208 +repage "$work/want.png"
[ "$(compare -metric AE "$work/got.png" "$work/want.png" null: 2>&1)" = 0 ] &&
    fail "the lines are still there after the wait"
xdotool key --window "$wid" F10
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "F10 did not end the program"
wait "$pid"
status=$?
pid=
[ "$status" = 0 ] || fail "F10 ended with status $status: $(cat "$work/err")"
echo "ok: the editor went on after the wait and F10 ended it with status 0"
