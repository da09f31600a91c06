#!/usr/bin/env bash
# The frame after a pixel-cursor move, at window scales 1, 2 and 3: the editor's window takes
# the largest whole factor its screen allows, so each scale gets an X server of its own size.
#   frames.sh FRAME-BENCH FONTFILE [REPETITIONS]   (default 10; min and median over them)
set -u
bench=$1 font=$2 reps=${3:-10}
for screen in 800x600 1600x1200 2400x1800; do
    xvfb-run -a -s "-screen 0 ${screen}x24" "$bench" --benchmark_repetitions="$reps" \
        --benchmark_report_aggregates_only=true "$font" 2>&1 | grep -E '^(window|BM_.*_(median|min))'
done
