#!/bin/bash
# new, a drawn glyph, save, load and a refused load, typed into a real window:
#   commands_session.sh VORLA
set -u
vorla=$1

. "$(dirname "$0")/../e2e/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool import compare convert od
    into_xvfb "$@"
fi

workdir vorla-e2e-cmd           # VORLA_E2E_KEEP=1 keeps the screenshots
cd "$work" || exit 1

launch "$vorla" || fail "no window appeared"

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

# Clearing a pixel changes the screen; loading the file, once the unsaved change may go,
# brings the drawn glyph back.
key space
shot changed
same drawn changed $views && fail "the edit after saving changed nothing"
key F3
key y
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

finish
