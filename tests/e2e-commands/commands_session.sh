#!/bin/bash
# new, a drawn glyph, save, load and a refused load, typed into a real window:
#   commands_session.sh VORLA
set -u
vorla=$1

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; keep=1; exit 1; }

if [ -z "${VORLA_E2E_INNER:-}" ]; then
    for tool in xvfb-run xdotool import compare convert od; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    export VORLA_E2E_INNER=1
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

work=$(mktemp -d /tmp/vorla-e2e-cmd-XXXXXX)
keep=${VORLA_E2E_KEEP:-0}  # 1 keeps the screenshots
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
    if [ "$keep" = 0 ]; then rm -rf "$work"; else echo "screenshots kept in $work"; fi
}
trap cleanup EXIT
cd "$work" || exit 1

xdotool mousemove 795 595
"$vorla" >"$work/out" 2>"$work/err" &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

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
# same A B X Y W H: whether the two screenshots agree in that rectangle.
same() {
    local geometry="$5x$6+$3+$4"
    convert "$work/$1.png" -crop "$geometry" +repage "$work/crop-a.png"
    convert "$work/$2.png" -crop "$geometry" +repage "$work/crop-b.png"
    [ "$(compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1)" = 0 ]
}
key() { xdotool key --window "$wid" "$@"; sleep 0.15; }
typeline() { xdotool type --window "$wid" --delay 40 "$1"; sleep 0.1; key Return; }

# The views of height 8: its glyph grid and its character table.
views="16 32 288 128"
menu="0 472 640 8"

shot start

key F1
typeline "437 8"                # both answers on one line
shot new
same start new $menu && fail "the menu did not become the full one after new"

# A glyph in character 0x42, starting from the pixel cursor at column 2, row 2.
key space
key Right
key space
key Right
key space
key Down
key space
key Down
key space
shot drawn
same new drawn $views && fail "drawing changed nothing in the views"

key F2
typeline "glyph.cpi"
shot saved
[ -f glyph.cpi ] || fail "F2 did not write glyph.cpi"
# One font of height 8: its bitmap starts at 65; character 0x42 holds rows 00 00 38 08 08 00 00 00.
rows=$(od -An -tx1 -j $((65 + 0x42 * 8)) -N 8 glyph.cpi | tr -d ' \n')
[ "$rows" = 0000380808000000 ] || fail "the saved glyph is $rows"
echo "ok: new, draw and save"

# Clearing a pixel changes the screen; loading the file brings the drawn glyph back.
key space
shot changed
same drawn changed $views && fail "the edit after saving changed nothing"
key F3
typeline "glyph.cpi"
shot loaded
same drawn loaded $views || fail "the loaded glyph differs from the one drawn"
echo "ok: load shows the saved glyph"

key F3
typeline "missing.cpi"
shot refused
same loaded refused 152 184 336 32 && fail "no message box after a refused load"
key n
shot gaveup
same start gaveup $menu || fail "after n the menu is not the reduced one"
same new gaveup $menu && fail "after n the full menu is still shown"
echo "ok: a refused load answered n leaves the reduced menu"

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
echo "ok: F10 ends with status 0"
