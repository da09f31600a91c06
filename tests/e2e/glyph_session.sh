#!/bin/bash
# Glyph work in a real window, with a German keyboard layout: characters found as that layout
# types them, a glyph copied in one file and pasted into another, a glyph text from the
# desktop clipboard, the title's readout; the saved file read back byte by byte.
#   glyph_session.sh VORLA FIXTURES
set -u
vorla=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)

. "$here/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool xclip setxkbmap python3
    into_xvfb "$@"
fi

workdir vorla-e2e-glyph
cd "$work" || exit 1
glyphs() { python3 "$here/font_glyphs.py" "$@"; }
press() { xdotool key "$@"; sleep 0.2; }
serving=
stop_serving() { [ -z "$serving" ] || kill "$serving" 2>/dev/null; serving=; }
trap 'stop_serving; cleanup' EXIT

cp "$fixtures/EGA.CPI" a.cpi
cp "$fixtures/EGA2.CPI" b.cpi
cp b.cpi b-before.cpi

launch "$vorla" a.cpi || fail "no window appeared"
wait_title "a.cpi - cp437 8x08 - 0x42 B - B also in 850 852 853 857 858 - VORLA"
# The keys come as a German keyboard makes them: ö, ä and ü have keys of their own, and Z
# lies where the US layout has Y. Set while the editor is connected: the server forgets it
# when its last client goes.
setxkbmap de || skip "no German keyboard layout"
setxkbmap -query | grep -q '^layout: *de$' || fail "the layout is not German: $(setxkbmap -query)"
press Home
wait_title "a.cpi - cp437 8x16 - 0x42 B - B also in 850 852 853 857 858 - VORLA"
press 29 # the key that the US layout calls Y, by its key code
wait_title "a.cpi - cp437 8x16 - 0x7A z - z also in 850 852 853 857 858 - VORLA"
press odiaeresis
wait_title "a.cpi - cp437 8x16 - 0x94 ö - ö also in 850 852 857 858 - VORLA"
echo "ok: ö typed on the German layout finds 0x94 of code page 437, and the title says so"

press ctrl+c
want_text=$(glyphs text a.cpi 437 16 0x94)
for _ in $(seq 50); do
    [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$want_text" ] && break
    sleep 0.1
done
[ "$(xclip -o -selection clipboard 2>/dev/null)" = "$want_text" ] ||
    fail "the desktop clipboard holds \"$(xclip -o -selection clipboard 2>&1)\", not the glyph"
echo "ok: Ctrl+C puts the glyph on the desktop clipboard as text"

# Into the other file: its first code page, 775, has ä at 0x84 as well.
press F3
typeline b.cpi
wait_title "b.cpi - cp775 8x08 - 0x94 ö - VORLA"
press Home
press adiaeresis
wait_title "b.cpi - cp775 8x16 - 0x84 ä - VORLA"
press ctrl+v
wait_title "b.cpi* - cp775 8x16 - 0x84 ä - VORLA"
press F2
typeline b.cpi
wait_title "b.cpi - cp775 8x16 - 0x84 ä - VORLA"
[ "$(glyphs glyph b.cpi 775 16 0x84)" = "$(glyphs glyph a.cpi 437 16 0x94)" ] ||
    fail "b.cpi holds $(glyphs glyph b.cpi 775 16 0x84) at 0x84, not $(glyphs glyph a.cpi 437 16 0x94)"
glyphs others b-before.cpi b.cpi 775 16 0x84 || fail "the save changed other glyphs too"
echo "ok: copied in one file, pasted in another and saved, the file holds exactly that glyph"

# A glyph text that another program put on the desktop clipboard comes in with Ctrl+V; its
# 8 rows become 16 by doubling each.
box=$(printf '%s\n' '########' '#......#' '#.####.#' '#.#..#.#' '#.#..#.#' '#.####.#' '#......#' \
    '########')
printf '%s\n' "$box" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
serving=$!
sleep 0.3
press udiaeresis
wait_title "b.cpi - cp775 8x16 - 0x81 ü - VORLA"
press ctrl+v
wait_title "b.cpi* - cp775 8x16 - 0x81 ü - VORLA"
stop_serving
press F2
typeline b.cpi
wait_title "b.cpi - cp775 8x16 - 0x81 ü - VORLA"
[ "$(glyphs glyph b.cpi 775 16 0x81)" = ffff8181bdbda5a5a5a5bdbd8181ffff ] ||
    fail "the desktop's glyph came in as $(glyphs glyph b.cpi 775 16 0x81)"
echo "ok: a glyph text from the desktop clipboard is pasted, its rows doubled to 16"

# Ctrl+Z takes the paste back; the first paste is still in the file.
press ctrl+z
wait_title "b.cpi* - cp775 8x16 - 0x81 ü - VORLA"
press F2
typeline b.cpi
wait_title "b.cpi - cp775 8x16 - 0x81 ü - VORLA"
glyphs others b-before.cpi b.cpi 775 16 0x84 || fail "undo did not take the second paste back"
echo "ok: Ctrl+Z takes the paste back"

# Ctrl+Right shifts the glyph one pixel right: each row's last column falls off.
press ctrl+Right
wait_title "b.cpi* - cp775 8x16 - 0x81 ü - VORLA"
press F2
typeline b.cpi
wait_title "b.cpi - cp775 8x16 - 0x81 ü - VORLA"
want=
for byte in $(glyphs glyph b-before.cpi 775 16 0x81 | fold -w2); do
    want+=$(printf '%02x' $((0x$byte >> 1)))
done
[ "$(glyphs glyph b.cpi 775 16 0x81)" = "$want" ] ||
    fail "Ctrl+Right gave $(glyphs glyph b.cpi 775 16 0x81), not $want"
echo "ok: Ctrl+Right shifts the glyph"
finish
