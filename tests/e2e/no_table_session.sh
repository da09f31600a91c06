#!/bin/bash
# A code page that the C library has no table for (FreeDOS's 30006) is ASCII still: a letter
# typed in the window selects its code and the title names it; past ASCII the title gives the
# code alone, and a character beyond ASCII typed finds nothing.
#   no_table_session.sh VORLA VORLA-CONVERT FIXTURES
set -u
vorla=$1 convert=$2 fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)

. "$here/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool import
    into_xvfb "$@"
fi

workdir vorla-e2e-no-table
cd "$work" || exit 1
"$convert" -q "$fixtures/EGA.CPI" -c 437 -H 16 vga.f16 || fail "no raw font of EGA.CPI"
"$convert" -q vga.f16 -c 30006 t.cpi || fail "no font file of code page 30006"

launch "$vorla" t.cpi || fail "no window appeared"
wait_title "t.cpi - cp30006 8x16 - 0x42 B - VORLA"
key q
wait_title "t.cpi - cp30006 8x16 - 0x71 q - VORLA"
key shift+Z
wait_title "t.cpi - cp30006 8x16 - 0x5A Z - VORLA"
shot typed
echo "ok: a letter typed selects it, and the title names it"
key asciitilde
wait_title "t.cpi - cp30006 8x16 - 0x7E ~ - VORLA"
key Tab # table mode: Right is the next code
key Right
wait_title "t.cpi - cp30006 8x16 - 0x7F - VORLA"
key eacute
wait_title "t.cpi - cp30006 8x16 - 0x7F - VORLA"
echo "ok: past ASCII the title gives the code alone, and é finds nothing"
finish F10
