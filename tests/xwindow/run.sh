#!/usr/bin/env bash
# The window backend under Xvfb.
#   run.sh PROBE REFERENCE CLOSE BIND window     800 x 600 screen: a 640 x 480 window, keys,
#                                                clicks, screenshot
#   run.sh PROBE REFERENCE CLOSE BIND scaled     1600 x 1200 screen: factor 2, then resized
#                                                with black borders; ended by its close button
#   run.sh PROBE REFERENCE CLOSE BIND nodisplay  no DISPLAY: the screen cannot open, and says
#                                                so at once
# BIND binds a keysym to a free key (xwin_bind).
# Exit status 77 skips the test when a tool it needs is missing.
set -euo pipefail
probe=$1 reference=$2 closer=$3 bind=$4 mode=$5

fail() {
    echo "FAIL: $*"
    for f in "${work:-/nonexistent}"/report "${work:-/nonexistent}"/probe.err; do
        [ -s "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; }
    done
    exit 1
}

# Waits until the report has a line matching $1.
wait_for() {
    for _ in $(seq 300); do
        grep -q "$1" "$work/report" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "the probe never reported '$1'"
}

# The window's place and size: sets wx, wy, ww, wh.
geometry() {
    eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print "wx=" $4}
        /Absolute upper-left Y/ {print "wy=" $4} /Width:/ {print "ww=" $2} /Height:/ {print "wh=" $2}')"
}

# The window's contents equal this picture, pixel for pixel.
same_picture() {
    local expected=$1 shot=$work/shot-$RANDOM.png ae
    import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$shot"
    ae=$(compare -metric AE "$expected" "$shot" null: 2>&1 || true)
    [ "$ae" = 0 ] || fail "screenshot differs from the headless picture in $ae pixels ($shot)"
    echo "screenshot ${ww}x${wh} equals the headless picture"
}

click() { # window-relative x, y, button
    xdotool mousemove $((wx + $1)) $((wy + $2))
    sleep 0.1
    xdotool click "$3"
    sleep 0.2
}

inner() {
    "$probe" "$work/report" "$(date +%s%N)" 2>"$work/probe.err" &
    pid=$!
    wait_for '^frame'
    win=$(timeout 20 xdotool search --sync --name '^VORLA$' | head -n 1)
    [ -n "$win" ] || fail "no window named VORLA"
    geometry
    grep '^frame' "$work/report"

    if [ "$mode" = window ]; then
        [ "$ww" = 640 ] && [ "$wh" = 480 ] || fail "window is ${ww}x${wh} on 800x600, not 640x480"
        echo "window 640x480 at ($wx, $wy)"
        xdotool mousemove 0 0
        sleep 0.3
        same_picture "$work/ref.png"

        # Keys go to the window under the pointer.
        xdotool mousemove $((wx + 320)) $((wy + 240))
        sleep 0.2
        # é has no key of its own in this map: one for it, so that xdotool need not lend one.
        "$bind" eacute || fail "cannot bind eacute to a key"
        xdotool key F11
        xdotool key --delay 40 Up Down Left Right space BackSpace Return Tab shift+Tab Prior Next \
            Home End F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Escape a A y n 1 exclam minus period slash \
            ctrl+Return shift+F1 KP_Enter
        xdotool key Num_Lock
        sleep 0.1
        xdotool key KP_Up
        sleep 0.1
        xdotool key Num_Lock
        sleep 0.1
        xdotool key KP_Up
        xdotool key eacute # by keysym name: the same whatever the locale
        sleep 0.3
        click 100 50 1
        click 600 400 3
        click 5 470 2
        click 639 479 1
        xdotool key F12
        expected=$work/expected
        cat >"$expected" <<'EOF'
key 8500
key 4800
key 5000
key 4b00
key 4d00
key 3920 20
key 0e08
key 1c0d
key 0f09
key 0f00
key 4900
key 5100
key 4700
key 4f00
key 3b00
key 3c00
key 3d00
key 3e00
key 3f00
key 4000
key 4100
key 4200
key 4300
key 4400
key 011b
key 1e61 61
key 1e41 41
key 1579 79
key 316e 6e
key 0231 31
key 0221 21
key 0c2d 2d
key 342e 2e
key 352f 2f
key 1c0a
key 5400
key 1c0d
key 4838 38
key 4800
key 0082 c3a9
press 100 50 1
press 600 400 2
press 5 470 4
press 639 479 1
key 8600
end
EOF
    else
        [ "$ww" = 1280 ] && [ "$wh" = 960 ] || fail "window is ${ww}x${wh} on 1600x1200, not 1280x960"
        echo "window 1280x960 at ($wx, $wy)"
        xdotool mousemove 1599 1199
        sleep 0.3
        convert "$work/ref.png" -scale 200% "$work/ref2.png"
        same_picture "$work/ref2.png"
        click 201 101 1 # picture pixel (100, 50)

        # Resized: still factor 2, centred, with black borders of 110 and 70 pixels.
        xdotool windowmove "$win" 0 0 windowsize "$win" 1500 1100
        for _ in $(seq 50); do
            geometry
            [ "$ww" = 1500 ] && [ "$wh" = 1100 ] && break
            sleep 0.1
        done
        [ "$ww" = 1500 ] && [ "$wh" = 1100 ] || fail "window did not take the size 1500x1100"
        xdotool mousemove 1599 1199
        sleep 0.5
        convert "$work/ref.png" -scale 200% -background black -gravity center -extent 1500x1100 "$work/ref3.png"
        same_picture "$work/ref3.png"
        click 751 551 1 # picture pixel (320, 240)
        click 5 5 3     # the border maps to the nearest picture pixel
        click 1495 1095 1
        "$closer" "$win"
        expected=$work/expected
        printf '%s\n' "press 100 50 1" "press 320 240 1" "press 0 0 2" "press 639 479 1" "close" "end" >"$expected"
    fi

    wait_for '^end'
    wait "$pid" || fail "the probe ended with status $?"
    grep -qx 'mouse ffff' "$work/report" || fail "mouse reset did not answer 0xFFFF"
    grep -E '^(key|press|close|end)' "$work/report" >"$work/got" || true
    diff -u "$expected" "$work/got" || fail "the window received other keys or clicks than were sent"
    echo "keys and clicks arrived as sent"
    if [ "$mode" = window ]; then
        # The probe drew nothing after F11, so no frame may have been shown since.
        frames=$(grep '^frames' "$work/report" | uniq | wc -l)
        [ "$frames" = 1 ] || fail "frames were shown while the picture stayed the same"
        echo "no frame while nothing changed ($(grep -m1 '^frames' "$work/report"))"
    fi
}

case $mode in
nodisplay)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    start=$(date +%s%N)
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$probe" "$work/report" 2>"$work/probe.err" || status=$?
    took=$((($(date +%s%N) - start) / 1000000))
    [ "$status" = 3 ] || fail "status $status without a display, expected 3 (setVideoMode(18) gave 0)"
    grep -qx 'no display' "$work/report" || fail "no 'no display' line"
    echo "without DISPLAY: setVideoMode(18) gave 0, the probe ended in $took ms"
    ;;
window | scaled)
    for tool in xvfb-run xdotool xwininfo import compare convert; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$reference" "$work/ref.png"
    screen=800x600
    [ "$mode" = scaled ] && screen=1600x1200
    xvfb-run -a -s "-screen 0 ${screen}x24" bash "$0" "$probe" "$reference" "$closer" "$bind" "inner-$mode" "$work"
    ;;
inner-*)
    mode=${mode#inner-}
    work=$6
    inner
    ;;
*)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
