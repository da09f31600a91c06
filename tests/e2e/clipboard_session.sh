#!/bin/bash
# Ctrl+V with texts that another program (xclip) put on the desktop clipboard after the
# editor's own copy: text that is no glyph changes nothing, however large it is, whatever bytes
# it holds and whether it can be had as text at all; a glyph comes in whatever blank lines are
# around it. Then a title with a character the C locale lacks, and the end: status 0, so no
# leak report either.
#   clipboard_session.sh VORLA FIXTURES
set -u
vorla=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)

. "$here/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool xclip python3
    into_xvfb "$@"
fi

workdir vorla-e2e-clipboard
cd "$work" || exit 1
serving=
stop_serving() { [ -z "$serving" ] || kill "$serving" 2>/dev/null; serving=; }
trap 'stop_serving; cleanup' EXIT

# serve FILE [TARGET]: xclip holds the clipboard with FILE's bytes, as text unless TARGET.
serve() {
    stop_serving
    xclip -quiet -selection clipboard ${2:+-t "$2"} -i "$1" >/dev/null 2>&1 &
    serving=$!
    sleep 0.5
}
# shows TEXT: the title comes to hold TEXT.
shows() {
    for _ in $(seq 100); do
        case $(title) in *"$1"*) return 0 ;; esac
        sleep 0.1
    done
    fail "the title is \"$(title)\", without \"$1\""
}
# handled CODE: every key so far has been handled, at character CODE: the height goes up
# (End again, should the editor have dropped it while busy) and back down to 8.
handled() {
    local _try _wait
    for _try in $(seq 10); do
        key End
        for _wait in $(seq 15); do
            case $(title) in *"8x08 - $1 "*) sleep 0.1 ;; *) break 2 ;; esac
        done
    done
    for _try in $(seq 10); do
        case $(title) in *"8x08 - $1 "*) return 0 ;; esac
        key Home
        sleep 0.3
    done
    shows "8x08 - $1 "
}
marked() { case $(title) in a.cpi\**) return 0 ;; esac; return 1; }
glyph() { python3 "$here/font_glyphs.py" glyph a.cpi 437 8 "$1"; }

python3 - <<'EOF'
box = ["########", "#......#", "#.####.#", "#.#..#.#", "#.#..#.#", "#.####.#", "#......#",
       "########"]
stairs = ["##......", ".##.....", "..##....", "...##...", "....##..", ".....##.", "......##",
          "#......#"]
words = ("the quick brown fox jumps over the lazy dog " * 60000)[:2400000]
files = {
    "words.txt": words.encode(),
    "nul-first.txt": b"\0" + "\n".join(box).encode() + b"\n",
    "nul-middle.txt": "\n".join(box[:4]).encode() + b"\n\0" + "\n".join(box[4:]).encode(),
    "picture.png": b"\x89PNG\r\n\x1a\n" + b"########\n" * 8,
    "spaced.txt": b"\n" * (1 << 20) + "\n".join(box).encode() + b"\n" * (1 << 20),
    "crlf.txt": "\r\n".join(stairs).encode() + b"\r\n",
}
for name, data in files.items():
    open(name, "wb").write(data)
EOF

cp "$fixtures/EGA.CPI" a.cpi
launch "$vorla" a.cpi || fail "no window appeared"
wait_title "a.cpi - cp437 8x08 - 0x42 B - B also in 850 852 853 857 858 - VORLA"
key Tab
key ctrl+c # the editor's own copy: B, which an old paste would bring into each character

# name FILE TARGET CODE WANT: at CODE, Ctrl+V with FILE served; WANT is the glyph saved
# there, or "none" for no change at all.
code=0x42
while read -r name file target want; do
    code=$(printf '0x%02X' $((code + 1)))
    key Right
    handled "$code"
    [ "$target" = - ] && target=
    serve "$file" "$target"
    key ctrl+v
    sleep 1 # a key typed while the paste is handled is dropped
    handled "$code"
    if [ "$want" = none ]; then
        marked && fail "$name: Ctrl+V changed the glyph at $code: $(title)"
    else
        for _ in $(seq 50); do marked && break; sleep 0.1; done
        marked || fail "$name: Ctrl+V did not paste at $code: $(title)"
        key F2
        typeline a.cpi
        for _ in $(seq 50); do marked || break; sleep 0.1; done
        [ "$(glyph "$code")" = "$want" ] || fail "$name: $code holds $(glyph "$code"), not $want"
    fi
    echo "ok: $name: $([ "$want" = none ] && echo "nothing changes" || echo "pasted $want")"
done <<'EOF'
2.4_MB_of_words words.txt - none
NUL_first nul-first.txt - none
NUL_in_the_middle nul-middle.txt - none
no_text_only_a_picture picture.png image/png none
glyph_between_1_MB_of_blank_lines spaced.txt - ff81bda5a5bd81ff
CR_LF_rows crlf.txt - c06030180c060381
EOF
stop_serving

# 0xB2 ▓: a character that the C locale's conversion lacks.
for k in Down Down Down Down Down Down Down Left Left Left Left Left Left; do key "$k"; done
wait_title "a.cpi - cp437 8x08 - 0xB2 ▓ - ▓ also in 850 852 857 858 - VORLA"
echo "ok: the title shows ▓"
finish
