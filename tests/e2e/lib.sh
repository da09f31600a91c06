# shellcheck shell=bash
# Helpers for the scripts that drive the editor in a real window under Xvfb with xdotool.
# Sourced, not run. The scripts share these globals: work (the temporary directory), keep
# (1 keeps it), pid (the program while it runs), wid (its window) and, for "finish close",
# closer (a tool that presses a window's close button).

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; keep=1; exit 1; }

# True until the script has re-run itself under Xvfb.
outside_xvfb() { [ -z "${VORLA_E2E_INNER:-}" ]; }

# need TOOL...: skips the test when one is missing.
need() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}

# into_xvfb ARGS...: runs the script again under its own X server; does not return.
into_xvfb() {
    export VORLA_E2E_INNER=1
    # -a: parallel runs get displays of their own.
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
}

cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
    if [ "$keep" = 0 ]; then rm -rf "$work"; else echo "screenshots kept in $work"; fi
}

# workdir PREFIX: a fresh /tmp/PREFIX-XXXXXX as $work, removed at exit unless a check failed
# or VORLA_E2E_KEEP=1; a program still running then is killed.
workdir() {
    work=$(mktemp -d "/tmp/$1-XXXXXX")
    keep=${VORLA_E2E_KEEP:-0}
    pid=
    trap cleanup EXIT
}

# launch PROGRAM ARGS...: starts it in the background (output in $work/out and $work/err)
# and waits for its window; sets pid and wid. Status 1 when no window appears.
launch() {
    # The pointer waits outside the window, so that it changes nothing before the session.
    xdotool mousemove 795 595
    "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    # A search ends with an X error when a window it lists goes meanwhile (one a program ended
    # just before leaves, under load, a moment later): searched again until the deadline.
    local deadline=$((SECONDS + 60))
    wid=
    while [ -z "$wid" ] && [ $SECONDS -lt $deadline ]; do
        wid=$(timeout $((deadline - SECONDS)) xdotool search --sync --onlyvisible --pid "$pid" \
            2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    [ -n "$wid" ] || return 1
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
}

# shot NAME: $work/NAME.png, taken once the window has stopped changing.
shot() {
    local deadline=$((SECONDS + 20)) previous="$work/$1.prev.png"
    import -window "$wid" "$previous" 2>/dev/null
    while :; do
        sleep 0.3
        import -window "$wid" "$work/$1.png" 2>/dev/null
        [ "$(compare -metric AE "$work/$1.png" "$previous" null: 2>&1)" = 0 ] && break
        [ $SECONDS -ge $deadline ] && fail "$1: the window does not settle"
        cp "$work/$1.png" "$previous"
    done
    rm -f "$previous"
}

# same A B X Y W H: whether $work/A.png and $work/B.png agree in that rectangle.
same() {
    local geometry="$5x$6+$3+$4"
    convert "$work/$1.png" -crop "$geometry" +repage "$work/crop-a.png"
    convert "$work/$2.png" -crop "$geometry" +repage "$work/crop-b.png"
    [ "$(compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1)" = 0 ]
}

# window_shows NAME: the window comes to show $work/NAME.want.png (what the headless screen
# drew for the same script), within 20 seconds.
window_shows() {
    local deadline=$((SECONDS + 20)) differ
    while :; do
        import -window "$wid" "$work/$1.got.png" 2>/dev/null
        differ=$(compare -metric AE "$work/$1.got.png" "$work/$1.want.png" null: 2>&1)
        [ "$differ" = 0 ] && break
        [ $SECONDS -ge $deadline ] && fail "$1: the window differs from the headless screen: $differ"
        sleep 0.2
    done
    echo "ok: $1"
}

# The editor drops keys that come while it is still busy with the one before (type-ahead), so
# a script sends the next key only once the last one has shown its effect; these wait for it.
title() { xdotool getwindowname "$wid"; }
# wait_title TEXT: the window's title becomes TEXT.
wait_title() {
    local deadline=$((SECONDS + 30))
    until [ "$(title)" = "$1" ]; do
        [ $SECONDS -ge $deadline ] && fail "the title is \"$(title)\", not \"$1\""
        sleep 0.1
    done
}
# title_begins TEXT: the window's title comes to begin with TEXT.
title_begins() {
    local deadline=$((SECONDS + 30))
    until case $(title) in "$1"*) true ;; *) false ;; esac; do
        [ $SECONDS -ge $deadline ] && fail "the title is \"$(title)\", not \"$1...\""
        sleep 0.1
    done
}
# title_leaves TEXT: the window's title comes to be something else than TEXT.
title_leaves() {
    local deadline=$((SECONDS + 30))
    while [ "$(title)" = "$1" ]; do
        [ $SECONDS -ge $deadline ] && fail "the title stays \"$1\""
        sleep 0.1
    done
}

# differs_from NAME X Y W H: the window comes to differ from $work/NAME.png in that rectangle
# (status 1 when it has not within 30 seconds, for the check that follows to say so).
differs_from() {
    local deadline=$((SECONDS + 30))
    while shows_now "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.2
    done
}
# comes_back_to NAME X Y W H: the window comes to equal $work/NAME.png in that rectangle.
comes_back_to() {
    local deadline=$((SECONDS + 30))
    until shows_now "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.2
    done
}
shows_now() {
    import -window "$wid" "$work/now.png" 2>/dev/null
    same now "$@"
}

key() { xdotool key --window "$wid" "$@"; sleep 0.15; }
typeline() { xdotool type --window "$wid" --delay 40 "$1"; sleep 0.1; key Return; }

# finish [F10 | close] [ANSWER]: F10 (or the close button, by $closer), ANSWER typed to the
# question about unsaved changes when there is one, and the program must end with status 0
# and take its window along.
finish() {
    local how=${1:-F10} answer=${2:-}
    if [ "$how" = F10 ]; then
        xdotool key --window "$wid" F10
    else
        "$closer" "$wid" || fail "cannot close the window"
    fi
    [ -z "$answer" ] || { sleep 0.3; xdotool key --window "$wid" "$answer"; }
    local p=$pid
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$how did not end the program"
    wait "$pid"
    local status=$?
    pid=
    [ "$status" = 0 ] || fail "$how ended with status $status: $(cat "$work/err")"
    [ -z "$(xdotool search --pid "$p" 2>/dev/null)" ] || fail "the window outlived the program"
    echo "ok: $how ends with status 0"
}
