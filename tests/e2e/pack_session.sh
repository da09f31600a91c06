#!/bin/bash
# A pack mended once, in a real window: in EGA.CPX, é edited at 16 rows in code page 850 and
# given to every code page that holds it; the saved file compared byte for byte with the
# original; one undo brings the other pages back. On the way, the title names where else the
# current character stands, and Ctrl+D goes to the characters the pages draw otherwise.
#   pack_session.sh VORLA FIXTURES
set -u
vorla=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)

. "$here/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool import compare python3
    into_xvfb "$@"
fi

workdir vorla-e2e-pack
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

# The compressed pack; EGA.CPI is its plain form, byte for byte.
cp "$fixtures/EGA.CPX" e.cpx
cp "$fixtures/EGA.CPI" original.cpi

launch "$vorla" e.cpx || fail "no window appeared"
wait_title "e.cpx - cp437 8x08 - 0x42 B - B also in 850 852 853 857 858 - VORLA"
press Home
wait_title "e.cpx - cp437 8x16 - 0x42 B - B also in 850 852 853 857 858 - VORLA"
press ctrl+d
wait_title "e.cpx - cp437 8x16 - 0x8C î - î also in 850 ≠852 857 858 - VORLA"
press ctrl+d
wait_title "e.cpx - cp437 8x16 - 0xAA ¬ - ¬ also in 850 ≠852 857 858 - VORLA"
echo "ok: Ctrl+D goes to î and ¬, which 852 draws otherwise, and the title marks it"

press Next
wait_title "e.cpx - cp850 8x16 - 0xAA ¬ - ¬ also in 437 ≠852 857 858 - VORLA"
# To é by the keys of table mode: typed, it would depend on a keyboard map made for the moment.
shot grid_mode
press Tab
differs_from grid_mode 0 0 640 480
for step in Up:0x9A Up:0x8A Left:0x89 Left:0x88 Left:0x87 Left:0x86 Left:0x85 Left:0x84 \
    Left:0x83 Left:0x82; do
    press "${step%%:*}"
    at "${step##*:}"
done
wait_title "e.cpx - cp850 8x16 - 0x82 é - é also in 437 852 857 858 - VORLA"
press ctrl+i
wait_title "e.cpx* - cp850 8x16 - 0x82 é - é also in ≠437 ≠852 ≠857 ≠858 - VORLA"
shot edited
press ctrl+g
wait_title "e.cpx* - cp850 8x16 - 0x82 é - é to 4 code pages - VORLA"
shot given
# Only the other pages took it: the screen, which shows code page 850, is as it was.
same edited given 0 0 640 480 || fail "giving the glyph away changed the screen"
echo "ok: é edited in 850 goes to the 4 other code pages with a table (853 has none)"

save() {
    press F2
    typeline "$1"
    for _ in $(seq 100); do
        case $(title) in "$1 "*) return 0 ;; esac
        sleep 0.1
    done
    fail "the save as $1 did not end: $(title)"
}
save given.cpi
press ctrl+z
wait_title "given.cpi* - cp850 8x16 - 0x82 é - é also in ≠437 ≠852 ≠857 ≠858 - VORLA"
save undone.cpi
was=$(title)
press ctrl+z
title_leaves "$was"
save back.cpi
finish F10

# Each saved file against the original: the data byte for byte but for the glyphs named, and
# the original's own notice after it.
python3 - "$here" <<'PY' || fail "the saved files are not what the session made"
import sys

sys.path.insert(0, sys.argv[1])
from font_glyphs import fonts, places

old, where = fonts("original.cpi"), places("original.cpi")
end = max(at + size for at, size in where.values())
ending = open("original.cpi", "rb").read()[end:]

def data(name):
    """The file's records and fonts: all but what follows them, the original's own notice."""
    raw = open(name, "rb").read()
    if raw[end:] != ending:
        sys.exit(f"{name}: not the original's own ending after the data")
    return raw[:end]

def glyph_bytes(pages):
    return [i for page in pages for i in range(where[(page, 16)][0] + 0x82 * 16,
                                                  where[(page, 16)][0] + 0x83 * 16)]

def compare(name, base, allowed, what):
    a, b = data(name), data(base)
    if len(a) != len(b):
        sys.exit(f"{name}: {len(a)} bytes of data, {base} {len(b)}")
    differ = [i for i in range(len(a)) if a[i] != b[i]]
    stray = [i for i in differ if i not in set(allowed)]
    if stray:
        sys.exit(f"{name}: {len(stray)} bytes differ from {base} outside {what}, the first at "
                 f"{stray[0]}")
    print(f"{name}: {len(differ)} bytes differ from {base}, all in {what}")

def has(name, pages, want):
    got = fonts(name)
    for page in pages:
        g = got[(page, 16)][0x82 * 16:0x83 * 16]
        if g != want:
            sys.exit(f"{name}: code page {page} has 0x82 {g.hex()}, not {want.hex()}")

# Saved untouched, the set is the original byte for byte.
compare("back.cpi", "original.cpi", [], "nothing")
inverted = bytes(b ^ 0xFF for b in old[(850, 16)][0x82 * 16:0x83 * 16])
given = [437, 850, 852, 857, 858]
has("given.cpi", given, inverted)
has("given.cpi", [853], old[(853, 16)][0x82 * 16:0x83 * 16])
compare("given.cpi", "back.cpi", glyph_bytes(given), "0x82 at 16 rows of " + " ".join(map(str, given)))
has("undone.cpi", [850], inverted)
has("undone.cpi", [437, 852, 857, 858], old[(437, 16)][0x82 * 16:0x83 * 16])
compare("undone.cpi", "back.cpi", glyph_bytes([850]), "0x82 at 16 rows of 850")
PY
echo "ok: the saved files differ from the original only in those glyphs; one undo brings the four back"
