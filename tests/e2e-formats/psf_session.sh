#!/bin/bash
# "load" of a PSF file in a real window shows the glyphs it was made from, and a save of it
# loads again:
#   psf_session.sh VORLA VORLA-CONVERT FIXTURES
set -u
vorla=$1 convert=$2 fixtures=$3

. "$(dirname "$0")/../e2e/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool import compare convert od
    [ -f "$fixtures/EGA.CPI" ] || skip "no fixtures at $fixtures"
    into_xvfb "$@"
fi

workdir vorla-e2e-psf           # VORLA_E2E_KEEP=1 keeps the screenshots
cd "$work" || exit 1
cp "$fixtures/EGA.CPI" EGA.CPI
"$convert" -q EGA.CPI --codepage 850 --height 16 cp850-16.psf || fail "vorla-convert failed"

# The views of height 16 (glyph grid and character table) and the code page and height on the
# status row.
grid16="336 112 128 256"
table16="496 112 128 256"
status="120 0 112 8"

# What the editor shows of code page 850 at height 16 in the font file itself.
launch "$vorla" EGA.CPI || fail "no window appeared for EGA.CPI"
key Next                        # the second code page: 850
key End
key End                         # height 8, 14, then 16
shot reference
finish

launch "$vorla" || fail "no window appeared"
key F3
typeline "cp850-16.psf"
shot psf
same reference psf $table16 || fail "the PSF's character table differs from the font file's"
same reference psf $grid16 || fail "the PSF's glyph grid differs from the font file's"
same reference psf $status || fail "the status row does not show cp850 and 8x16"
echo "ok: load of a PSF shows its glyphs as code page 850 at height 16"

key F2
typeline "saved.cpi"
[ -f saved.cpi ] || fail "F2 did not write saved.cpi"
head=$(od -An -tx1 -N8 saved.cpi | tr -d ' \n')
[ "$head" = ff464f4e54202020 ] || fail "saved.cpi is no FONT file: $head"
key F3
typeline "saved.cpi"
shot reloaded
same psf reloaded $table16 || fail "the saved file's table differs after loading it again"
same psf reloaded $grid16 || fail "the saved file's grid differs after loading it again"
same psf reloaded $status || fail "the saved file does not load as cp850 and 8x16"
echo "ok: the save of it loads again the same"

finish
