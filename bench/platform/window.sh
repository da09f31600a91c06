#!/usr/bin/env bash
# The window backend under Xvfb (800 x 600):
#  - the probe: time to its first frame, frames shown in 2 s of drawing without pause, CPU
#    time of its idle open window over 10 s (its loop polls keys and mouse as the editor does);
#  - the editor with a font file: time from launch to its first frame (5 starts), and its idle
#    CPU time over 10 s with the pointer resting in the window.
#   window.sh PROBE VORLA FIRST-FRAME-HOOK FONTFILE
set -u
probe=$1 vorla=$2 hook=$3 font=$4
if [ -z "${VORLA_BENCH_INNER:-}" ]; then
    export VORLA_BENCH_INNER=1
    exec xvfb-run -a -s "-screen 0 800x600x24" bash "$0" "$@"
fi
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT

cpu_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
# idle PID WHAT: CPU time of PID over 10 s
idle() {
    local c0 c1 t0 t1
    c0=$(cpu_ns "$1")
    t0=$(date +%s%N)
    sleep 10
    c1=$(cpu_ns "$1")
    t1=$(date +%s%N)
    awk -v c="$((c1 - c0))" -v t="$((t1 - t0))" -v what="$2" \
        'BEGIN { printf "%s idle: %.1f ms CPU in %.2f s = %.2f%% of one core\n", what, c / 1e6, t / 1e9, 100 * c / t }'
}
wait_line() {
    for _ in $(seq 300); do
        grep -q "$1" "$work/report" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "the probe never reported '$1'"
    exit 1
}

"$probe" "$work/report" "$(date +%s%N)" 2000 2>/dev/null &
pid=$!
wait_line '^mouse'
sed -n 's/^frame/probe: first frame/p; s/^animate/probe: drawing without pause for 2 s:/p' "$work/report"
xdotool mousemove 400 300
sleep 1
idle "$pid" "probe window"
xdotool key F12
wait "$pid"
pid=

for run in 1 2 3 4 5; do
    rm -f "$work/first"
    start=$(date +%s%N)
    FIRST_FRAME_FILE=$work/first LD_PRELOAD=$hook ASAN_OPTIONS=verify_asan_link_order=0 \
        "$vorla" "$font" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 300); do
        [ -s "$work/first" ] && break
        sleep 0.02
    done
    [ -s "$work/first" ] || { echo "the editor showed no frame"; exit 1; }
    awk -v ns="$(($(cat "$work/first") - start))" -v run="$run" \
        'BEGIN { printf "editor run %d: first frame %.1f ms after launch\n", run, ns / 1e6 }'
    if [ "$run" = 5 ]; then
        xdotool mousemove 400 300
        sleep 1
        idle "$pid" "editor"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null
    pid=
done
