#!/bin/sh
# Runs the PNG sheet reader's fuzzer for a bounded time, seeded with sheets of the font
# fixtures written by the converter built beside the fuzzer, in gray and, where ImageMagick is
# at hand, in other colour types and interlaced.
# usage: run.sh FUZZER_BINARY SECONDS [CORPUS_DIR...]
# Crash inputs are written to $FUZZ_ARTIFACTS (default: the current directory). Exit status is
# the fuzzer's: 0 when it ran the whole time without a finding.
. "$(dirname "$0")/../support/prelude.sh"
fixtures=$here/../../tests/fixtures
convert=$(dirname "$fuzzer")/vorla-convert
if [ -x "$convert" ] && [ -f "$fixtures/EGA.CPI" ]; then
  for height in 8 14 16; do
    "$convert" -q -c 437 -H "$height" -s 1 "$fixtures/EGA.CPI" "$seeds/h$height.png" || true
  done
  "$convert" -q -c 850 -H 8 -s 2 "$fixtures/EGA.CPI" "$seeds/h8s2.png" || true
fi
if command -v convert >/dev/null && [ -f "$seeds/h8.png" ]; then
  convert "$seeds/h8.png" -type TrueColorAlpha "PNG32:$seeds/rgba.png" 2>/dev/null || true
  convert "$seeds/h8.png" -type Palette "PNG8:$seeds/palette.png" 2>/dev/null || true
  convert "$seeds/h8.png" -interlace PNG "$seeds/interlaced.png" 2>/dev/null || true
  convert "$seeds/h8.png" -depth 16 "PNG48:$seeds/rgb16.png" 2>/dev/null || true
fi
[ -n "$(ls -A "$seeds")" ] || echo "note: no seed sheets could be made; fuzzing without seeds" >&2
if [ $# -eq 0 ]; then set -- "$seeds"; fi
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/png.dict" -artifact_prefix="$artifacts/" "$corpus" "$@" || status=$?
exit $status
