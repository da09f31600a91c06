#!/bin/bash
# No edit is lost, in a real window: the question before unsaved work goes, undo, the title's
# mark, and the copy left behind when a signal ends the editor.
#   undo_session.sh VORLA CLOSE-TOOL
set -u
vorla=$1 closer=${2:-}

. "$(dirname "$0")/lib.sh" || exit 1

if outside_xvfb; then
    need xvfb-run xdotool import compare convert od
    [ -n "$closer" ] || skip "no tool to press the close button"
    into_xvfb "$@"
fi

workdir vorla-e2e-undo
cd "$work" || exit 1
# Job control, so that a program started in the background does not ignore SIGINT.
set -m

# Keys as typed on the keyboard (XTEST), with modifiers.
press() { xdotool key "$@"; sleep 0.2; }
running() { kill -0 "$pid" 2>/dev/null; }
# Where the editor stands in the title: code page, height and the character it starts on.
at="cp437 8x08 - 0x42 B - VORLA"
# The byte of character 0x42, row 2, of the one height-8 font of a file made by "new 437 8":
# its bitmap starts at 65, and the pixel cursor starts at column 2 of that row.
glyph_row() { od -An -tx1 -j $((65 + 0x42 * 8 + 2)) -N 1 "$1" | tr -d ' \n'; }

# A file to start from, made and saved by the editor.
launch "$vorla" || fail "no window appeared"
wait_title VORLA
key F1
typeline "437 8"
title_leaves VORLA
key F2
typeline "start.cpi"
title_begins "start.cpi - "
[ -f start.cpi ] || fail "the file to start from was not saved"
[ "$(glyph_row start.cpi)" = 00 ] || fail "the new glyph is not blank"
finish
echo "ok: a saved font set ends without a question"

launch "$vorla" start.cpi || fail "no window appeared for start.cpi"
wait_title "start.cpi - $at"
shot start
press space
wait_title "start.cpi* - $at"
shot drawn
same start drawn 16 32 288 128 && fail "the pixel drawn does not show"

# F10 with unsaved changes asks; n goes back to the editor exactly as it was.
press F10
differs_from drawn 152 184 336 32
shot asked
same drawn asked 152 184 336 32 && fail "F10 asked nothing"
press n
comes_back_to drawn 0 0 640 480
shot kept
running || fail "n ended the editor"
same drawn kept 0 0 640 480 || fail "after n the window is not as it was"
wait_title "start.cpi* - $at"
echo "ok: F10, n keeps the editor and the pixel"

# Ctrl+Z takes the pixel back, and with it the mark.
press ctrl+z
wait_title "start.cpi - $at"
shot undone
same start undone 0 0 640 480 || fail "after Ctrl+Z the window differs from the start"
press ctrl+y
wait_title "start.cpi* - $at"
press ctrl+shift+z            # nothing left to redo
press ctrl+z
wait_title "start.cpi - $at"
echo "ok: Ctrl+Z undoes, Ctrl+Y redoes, the mark follows"

# Drawn again, the close button asks too; y ends with status 0.
press space
wait_title "start.cpi* - $at"
finish close y

# Ended by a signal with unsaved changes, the editor leaves a copy that holds the pixel.
for sig in TERM HUP INT; do
    export XDG_STATE_HOME=$work/state-$sig
    state=$XDG_STATE_HOME
    launch "$vorla" start.cpi || fail "no window appeared ($sig)"
    press space
    wait_title "start.cpi* - $at"
    kill -"$sig" "$pid"
    wait "$pid"
    status=$?
    pid=
    [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: status $status"
    copies=("$state"/vorla/recovery/*)
    [ ${#copies[@]} = 1 ] && [ -f "${copies[0]}" ] || fail "SIG$sig: no single recovery copy"
    case $(basename "${copies[0]}") in
    start.cpi-[0-9]*-[0-9]*) ;;
    *) fail "SIG$sig: the copy is named $(basename "${copies[0]}")" ;;
    esac
    grep -qF "${copies[0]}" err || fail "SIG$sig: the path is not on standard error: $(cat err)"
    [ "$(glyph_row "${copies[0]}")" = 20 ] || fail "SIG$sig: the copy lacks the pixel"
    launch "$vorla" "${copies[0]}" || fail "SIG$sig: the copy does not load"
    finish
    echo "ok: SIG$sig leaves a copy with the pixel, which loads"

    # Without unsaved changes the same signal ends the editor at once, leaving nothing.
    rm -rf "$state"
    launch "$vorla" start.cpi || fail "no window appeared ($sig)"
    wait_title "start.cpi - $at"
    kill -"$sig" "$pid"
    wait "$pid"
    status=$?
    pid=
    [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig unchanged: status $status"
    [ ! -e "$state" ] || fail "SIG$sig without changes wrote $(ls -R "$state")"
    echo "ok: SIG$sig without changes writes nothing"
done
