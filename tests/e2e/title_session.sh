#!/bin/bash
# The window's title for every code of code pages 437 and 850, in the C locale and in
# C.UTF-8: what a window manager reads (_NET_WM_NAME) follows every step of the character and
# names the character that the code stands for, box drawing and shades as much as letters.
#   title_session.sh VORLA TITLE-WATCH FIXTURES
set -u
vorla=$1 watch=$2 fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)

. "$here/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool python3
    into_xvfb "$@"
fi

workdir vorla-e2e-title
cd "$work" || exit 1
cp "$fixtures/EGA.CPI" t.cpi
watching=
trap '[ -z "$watching" ] || kill "$watching" 2>/dev/null; cleanup' EXIT

# until_title FILE TEXT: the newest title in FILE comes to hold TEXT.
until_title() {
    for _ in $(seq 500); do
        tail -n 1 "$1" | grep -qF -- "$2" && return 0
        sleep 0.01
    done
    fail "$locale: the title stays \"$(tail -n 1 "$1")\", it never came to hold \"$2\""
}

for locale in C C.UTF-8; do
    titles=$work/titles-$locale
    launch env LC_ALL="$locale" "$vorla" t.cpi || fail "$locale: no window appeared"
    "$watch" "$wid" >"$titles" &
    watching=$!
    until_title "$titles" "t.cpi - cp437 8x08 - 0x42 B - B also in 850 852 853 857 858 - VORLA"
    xdotool key --window "$wid" Tab # table mode: Right is the next character
    for page in 437 850; do
        if [ "$page" = 850 ]; then
            xdotool key --window "$wid" Next
            until_title "$titles" " - cp850 8x08 - 0x42 "
        fi
        for step in $(seq 256); do
            xdotool key --window "$wid" Right
            until_title "$titles" "$(printf -- ' - 0x%02X ' $(((0x42 + step) % 256)))"
        done
    done
    finish F10
    wait "$watching"
    watching=
    echo "ok: $locale: the title followed all 512 steps"
done

# Every title against the code pages' own tables (Python's), with the pictures that the
# console fonts draw at the control codes where the code page has no other place for them,
# and the other code pages of the file that hold the character (853 has no table of the C
# library: printable ASCII alone), marked where their glyph at 8 rows differs.
python3 - "$here" t.cpi "$work"/titles-C "$work"/titles-C.UTF-8 <<'PY' ||
import functools
import sys

sys.path.insert(0, sys.argv[1])
from font_glyphs import fonts

FONTS = fonts(sys.argv[2])
PAGES = [437, 850, 852, 853, 857, 858]
PICTURES = ("\0☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")

def readout(page, code):
    own = [bytes([b]).decode(f"cp{page}") for b in range(256)]
    ch = own[code]
    if code < 0x20 and code and PICTURES[code] not in own:
        ch = PICTURES[code]
    elif code == 0x7F and "⌂" not in own:
        ch = "⌂"
    u = ord(ch)
    if u <= 0x20 or 0x7F <= u < 0xA0 or u in (0xA0, 0xAD):
        return f"0x{code:02X} U+{u:04X}"
    return f"0x{code:02X} {ch}"

@functools.cache
def shown(page, code):
    """The character the byte draws, as the title reads it, or None."""
    if page == 853:
        return chr(code) if 0x20 <= code <= 0x7E else None
    own = [bytes([b]).decode(f"cp{page}", errors="replace") for b in range(256)]
    ch = own[code]
    if code < 0x20 and code and PICTURES[code] not in own:
        ch = PICTURES[code]
    elif code == 0x7F and "⌂" not in own:
        ch = "⌂"
    return None if ch == "\ufffd" else ch

@functools.cache
def held(page, code):
    """The character the byte holds for the other pages: one place of each, no control."""
    ch = shown(page, code)
    if ch is None or ord(ch) < 0x20 or 0x7F <= ord(ch) < 0xA0:
        return None
    first = min(b for b in range(256) if shown(page, b) == ch)
    return ch if first == code else None

@functools.cache
def byte_of(page, ch):
    for b in range(256):
        if held(page, b) == ch:
            return b
    return None

def glyph(page, code):
    return FONTS[(page, 8)][code * 8:(code + 1) * 8]

def elsewhere(page, code):
    ch = held(page, code)
    if ch is None:
        return ""
    marks = []
    for other in PAGES:
        b = None if other == page else byte_of(other, ch)
        if b is not None:
            marks.append(("≠" if glyph(other, b) != glyph(page, code) else "") + str(other))
    if not marks:
        return ""
    u = ord(ch)
    name = f"U+{u:04X}" if u <= 0x20 or u in (0xA0, 0xAD) else ch
    return f" - {name} also in " + " ".join(marks)

def title(page, code):
    return f"t.cpi - cp{page} 8x08 - {readout(page, code)}{elsewhere(page, code)} - VORLA"

want = [title(437, 0x42)] + [title(437, (0x42 + s) % 256) for s in range(1, 257)]
want += [title(850, 0x42)] + [title(850, (0x42 + s) % 256) for s in range(1, 257)]
bad = 0
for path in sys.argv[3:]:
    with open(path, "rb") as f:
        got = [line.decode("utf-8") for line in f.read().splitlines()]
    if len(got) != len(want):
        print(f"{path}: {len(got)} titles, wanted {len(want)}")
        bad += 1
    for g, w in zip(got, want):
        if g != w:
            print(f"{path}: \"{g}\", wanted \"{w}\"")
            bad += 1
print(f"{len(sys.argv) - 3} locales, {len(want)} titles each, {bad} wrong")
sys.exit(1 if bad else 0)
PY
    fail "the titles are not the characters"
echo "ok: every title names its character"
