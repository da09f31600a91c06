#!/bin/bash
# The running editor under Xvfb: CPU time over 10 idle seconds with the pointer resting over
# a glyph grid, then the time from a key press to the frame that shows it.
#   idle_and_latency.sh VORLA FRAME-LATENCY FONTFILE
set -u
vorla=$1 latency=$2 font=$3
if [ -z "${VORLA_BENCH_INNER:-}" ]; then
    export VORLA_BENCH_INNER=1
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi
xdotool mousemove 795 595
"$vorla" "$font" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
[ -n "$wid" ] || { echo "no window"; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# idle WHERE X Y: 10 seconds with the pointer resting there
idle() {
    xdotool mousemove --window "$wid" "$2" "$3"
    sleep 2
    local c0 c1 t0 t1
    c0=$(cpu)
    t0=$(date +%s.%N)
    sleep 10
    c1=$(cpu)
    t1=$(date +%s.%N)
    awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v where="$1" 'BEGIN {
        cpu = (c1 - c0) / hz; wall = t1 - t0
        printf "idle %s: %.2f s CPU in %.2f s = %.2f%% of one core\n", where, cpu, wall, 100 * cpu / wall
    }'
}
idle "over the height-8 grid" 60 80
idle "over no region" 320 200

# Keys need the pointer off the grid, or it would keep the cursor in place.
xdotool mousemove --window "$wid" 320 200
sleep 0.5
"$latency" "$wid" 40
