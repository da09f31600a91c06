#!/usr/bin/env bash
# The frame path under Xvfb, on a screen that makes the window take the given whole scale.
#   frames.sh XWIN-FRAMES SCALE
# Exit status 77 skips the test when Xvfb is missing.
set -u
frames=$1 scale=$2
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
case $scale in
1) screen=800x600 ;;
2) screen=1600x1200 ;;
*) echo "no screen for scale $scale"; exit 2 ;;
esac
xvfb-run -a -s "-screen 0 ${screen}x24" "$frames"
status=$?
[ "$status" = 2 ] && echo "FAIL: the window could not be tested"
exit $status
