#!/bin/bash
# A second font held beside EGA.CPI in a real window: Lat15-VGA16 as the reference. The table
# of 16 rows marks the very glyphs that vorla-convert --diff lists for code page 437 at 16
# rows, Ctrl+Shift+D walks them all and wraps, Ctrl+Shift+R takes one glyph in and Ctrl+Z
# gives it back; Ctrl+R again lets the reference go, and neither file was written.
#   reference_session.sh VORLA VORLA-CONVERT FIXTURES
set -u
vorla=$1 convert=$2 fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)

. "$here/lib.sh" || exit 1

psf=/usr/share/consolefonts/Lat15-VGA16.psf.gz
if outside_xvfb; then
    need xvfb-run xdotool import compare python3
    [ -r "$psf" ] || skip "$psf is not installed (console-setup-linux)"
    into_xvfb "$@"
fi

workdir vorla-e2e-reference
cd "$work" || exit 1
press() { xdotool key "$@"; sleep 0.2; }
# at CODE: the title comes to show that code current.
at() {
    for _ in $(seq 100); do
        case $(title) in *" - $1 "*) return 0 ;; esac
        sleep 0.1
    done
    fail "the title is \"$(title)\", not at $1"
}
title_has() {
    for _ in $(seq 100); do
        case $(title) in *"$1"*) return 0 ;; esac
        sleep 0.1
    done
    fail "the title is \"$(title)\", without \"$1\""
}
# marked NAME: the codes of the table of 16 rows whose cells stand on the marks' blue ground in
# $work/NAME.png, in byte order, one a line.
marked() {
    python3 - "$work/$1.png" <<'PY'
import subprocess, sys

# The screenshot as raw RGB, by ImageMagick, which the session has anyway.
raw = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgb:-"], check=True,
                     capture_output=True).stdout
width = int(subprocess.run(["identify", "-format", "%w", sys.argv[1]], check=True,
                           capture_output=True, text=True).stdout)
def pixel(x, y):
    i = 3 * (y * width + x)
    return raw[i:i + 3]
blue = bytes([0, 0, 0xAA])
for ch in range(256):
    x0, y0 = 496 + 8 * (ch % 16), 112 + 16 * (ch // 16)
    if any(pixel(x0 + dx, y0 + dy) == blue for dy in range(16) for dx in range(8)):
        print(f"0x{ch:02X}")
PY
}

cp "$fixtures/EGA.CPI" e.cpi
cp "$psf" lat15.psf.gz
cp e.cpi e.orig
cp lat15.psf.gz lat15.orig

# What --diff finds for the same pair, where the editor will stand.
"$convert" --diff -c 437 -H 16 e.cpi lat15.psf.gz >diff.txt
[ $? = 1 ] || fail "--diff does not find the two fonts different: $(cat diff.txt)"
sed -n 's/^437 16 \(0x[0-9A-F][0-9A-F]\) .*: [0-9]* pixels\{0,1\}$/\1/p' diff.txt >differ.txt
count=$(sed -n 's/.*: \([0-9]*\) glyphs\{0,1\} differs\{0,1\}.*/\1/p' diff.txt)
[ -n "$count" ] && [ "$count" = "$(wc -l <differ.txt)" ] ||
    fail "--diff's lines and its count disagree: $(tail -n 1 diff.txt)"
echo "ok: --diff finds $count glyphs of 437 at 16 rows unlike Lat15-VGA16"

launch "$vorla" e.cpi || fail "no window appeared"
wait_title "e.cpi - cp437 8x08 - 0x42 B - B also in 850 852 853 857 858 - VORLA"
press Home
wait_title "e.cpi - cp437 8x16 - 0x42 B - B also in 850 852 853 857 858 - VORLA"
shot plain
press ctrl+shift+d
title_has " - no reference font: Ctrl+R holds one - VORLA"

# Esc at the prompt holds nothing: the screen is as it was.
press ctrl+r
sleep 0.3
press Escape
wait_title "e.cpi - cp437 8x16 - 0x42 B - B also in 850 852 853 857 858 - VORLA"
shot escaped
same plain escaped 0 0 640 480 || fail "Esc at the reference's prompt changed the screen"

press ctrl+r
sleep 0.3
typeline lat15.psf.gz
title_has "lat15.psf.gz - VORLA"
shot held
marked held >marked.txt
[ -s marked.txt ] || fail "nothing is marked"
diff differ.txt marked.txt >/dev/null ||
    fail "the marks are not the glyphs --diff lists: $(diff differ.txt marked.txt | head -n 5)"
# Nothing but the table of 16 rows changed: the other tables and the grids are as before.
same plain held 0 0 490 480 || fail "holding a reference changed more than the table of 16 rows"
echo "ok: the table marks the $count glyphs --diff lists, and nothing else changed"

# The walk meets each of them in byte order from 0x42, and comes back to the first.
mapfile -t want < <(awk '$0 > "0x42"' marked.txt; awk '$0 <= "0x42"' marked.txt)
want+=("${want[0]}")
for code in "${want[@]}"; do
    press ctrl+shift+d
    at "$code"
done
echo "ok: Ctrl+Shift+D walks all ${#want[@]} steps, the last back at ${want[0]}"

# The glyph at the first of them taken in, then undone.
first=${want[0]}
title_has " - reference ≠lat15.psf.gz - VORLA"
press ctrl+shift+r
title_has "taken from the reference - reference lat15.psf.gz - VORLA"
case $(title) in "e.cpi* "*) ;; *) fail "the take did not mark the set changed: $(title)" ;; esac
shot taken
marked taken >after.txt
grep -vx "$first" marked.txt | diff - after.txt >/dev/null ||
    fail "after the take, the marks are not all but $first: $(diff marked.txt after.txt)"
press ctrl+z
title_has " - reference ≠lat15.psf.gz - VORLA"
case $(title) in "e.cpi - "*) ;; *) fail "one undo did not take the change back: $(title)" ;; esac
shot undone
marked undone | diff marked.txt - >/dev/null || fail "after the undo, the marks are not as before"
echo "ok: Ctrl+Shift+R took $first from the reference and one Ctrl+Z gave it back"

press ctrl+r
title_has " - VORLA"
case $(title) in *reference*) fail "Ctrl+R again kept the reference: $(title)" ;; esac
shot gone
[ -z "$(marked gone)" ] || fail "with the reference gone, marks are left: $(marked gone | head -n 3)"
finish F10
cmp -s e.cpi e.orig || fail "the document was written"
cmp -s lat15.psf.gz lat15.orig || fail "the reference was written"
echo "ok: Ctrl+R lets it go; neither file was written"
