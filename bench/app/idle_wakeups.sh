#!/bin/bash
# An idle editor under Xvfb: how often the process wakes up and how much CPU it takes while
# nothing happens, with the pointer resting over a glyph grid and outside the window. The
# floor is a process that sleeps until an event: 0 wake-ups and no CPU.
#   idle_wakeups.sh VORLA FONTFILE [SECONDS [RUNS]]     (defaults: 60 s, 3 runs)
# A wake-up is a voluntary context switch of any of its threads: each time one goes back to
# sleep after waking. Each run starts a fresh editor; min and median are over the runs.
set -u
vorla=$1 font=$2 seconds=${3:-60} runs=${4:-3}
if [ -z "${VORLA_BENCH_INNER:-}" ]; then
    export VORLA_BENCH_INNER=1
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null' EXIT

# Sums over the threads of PID: voluntary switches, and CPU time in ns.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {print n}'; }

# measure X Y: one idle span with the pointer at window position (X, Y), or outside the
# window for "out"; prints "wakeups-per-second cpu-percent".
measure() {
    if [ "$1" = out ]; then
        xdotool mousemove 795 595
    else
        xdotool mousemove --window "$wid" "$1" "$2"
    fi
    sleep 2
    local s0 s1 c0 c1 t0 t1
    s0=$(switches "$pid") c0=$(cpu_ns "$pid") t0=$(date +%s%N)
    sleep "$seconds"
    s1=$(switches "$pid") c1=$(cpu_ns "$pid") t1=$(date +%s%N)
    awk -v s="$((s1 - s0))" -v c="$((c1 - c0))" -v t="$((t1 - t0))" \
        'BEGIN { printf "%.3f %.4f\n", s / (t / 1e9), 100 * c / t }'
}

# summary WHAT FILE: min and median of each column of FILE.
summary() {
    sort -n -k1,1 "$2" | awk -v what="$1" '{ w[NR] = $1 } END {
        printf "%s: wake-ups per second min %.3f median %.3f (floor 0)", what, w[1], w[int((NR + 1) / 2)] }'
    sort -n -k2,2 "$2" | awk '{ c[NR] = $2 } END {
        printf "; CPU %% of one core min %.4f median %.4f (floor 0)\n", c[1], c[int((NR + 1) / 2)] }'
}

work=$(mktemp -d)
for run in $(seq "$runs"); do
    xdotool mousemove 795 595
    "$vorla" "$font" >/dev/null 2>&1 &
    pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
    [ -n "$wid" ] || { echo "no window"; exit 1; }
    measure 60 80 >>"$work/grid"     # over the height-8 grid
    measure out >>"$work/outside"
    kill "$pid"
    wait "$pid" 2>/dev/null
    pid=
    echo "run $run: over a grid $(tail -n 1 "$work/grid"), outside $(tail -n 1 "$work/outside")" \
        "(wake-ups/s, % CPU)"
done
summary "pointer over a grid, ${seconds} s x $runs" "$work/grid"
summary "pointer outside the window, ${seconds} s x $runs" "$work/outside"
rm -rf "$work"
