#!/bin/bash
# "load" of a PSF file in a real window shows the glyphs it was made from; one glyph edited and
# saved as PSF changes that glyph alone, read back by this script's own reader; a save as a
# FONT file asks first and loads again:
#   psf_session.sh VORLA VORLA-CONVERT FIXTURES
set -u
vorla=$1 convert=$2 fixtures=$3

. "$(dirname "$0")/../e2e/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool import compare convert od python3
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
title_begins "EGA.CPI - cp850 8x08 - "
key End
title_begins "EGA.CPI - cp850 8x14 - "
key End                         # height 8, 14, then 16
title_begins "EGA.CPI - cp850 8x16 - "
shot reference
finish

launch "$vorla" || fail "no window appeared"
key F3
typeline "cp850-16.psf"
title_begins "cp850-16.psf - "
shot psf
same reference psf $table16 || fail "the PSF's character table differs from the font file's"
same reference psf $grid16 || fail "the PSF's glyph grid differs from the font file's"
same reference psf $status || fail "the status row does not show cp850 and 8x16"
echo "ok: load of a PSF shows its glyphs as code page 850 at height 16"

case "$(title)" in
"cp850-16.psf - glyphs 0-255 8x16 - 0x"*) ;;
*) fail "the title does not name the page: $(title)" ;;
esac

# "A" finds its glyph by the font's own table; Space inverts the pixel under the cursor.
xdotool type --window "$wid" "A"
sleep 0.2
wait_title "cp850-16.psf - glyphs 0-255 8x16 - 0x41 A - VORLA"
key space
wait_title "cp850-16.psf* - glyphs 0-255 8x16 - 0x41 A - VORLA"
shot edited
key F2
typeline "edited.psf"
title_begins "edited.psf - "
[ -f edited.psf ] || fail "F2 did not write edited.psf"
python3 - cp850-16.psf edited.psf <<'PY' || fail "edited.psf is not the PSF with one glyph changed"
import struct, sys
was, now = (open(p, "rb").read() for p in sys.argv[1:3])
magic, version, header, flags, count, size, height, width = struct.unpack_from("<8I", now)
assert magic == 0x864AB572 and (count, height, width) == (256, 16, 8), "not the PSF 2 it was"
assert len(now) == len(was), "another length"
differ = [k for k in range(len(was)) if was[k] != now[k]]
assert len(differ) == 1, f"{len(differ)} bytes differ"
assert header + 0x41 * size <= differ[0] < header + 0x42 * size, f"byte {differ[0]} is not in A"
PY
echo "ok: one pixel of A edited and saved as PSF changes that glyph alone"

key F2
typeline "saved.cpi"
shot asked
[ -f saved.cpi ] && fail "saved.cpi written before the question was answered"
key y
title_begins "saved.cpi - "
[ -f saved.cpi ] || fail "y did not write saved.cpi"
head=$(od -An -tx1 -N8 saved.cpi | tr -d ' \n')
[ "$head" = ff464f4e54202020 ] || fail "saved.cpi is no FONT file: $head"
key F3
typeline "saved.cpi"
# Read back as the FONT file it now is, the title names its code page.
wait_title "saved.cpi - cp850 8x16 - 0x41 A - VORLA"
shot reloaded
same edited reloaded $table16 || fail "the saved file's table differs after loading it again"
same edited reloaded $grid16 || fail "the saved file's grid differs after loading it again"
same edited reloaded $status || fail "the saved file does not load as cp850 and 8x16"
echo "ok: the save as a FONT file asks first, and loads again the same"

finish
