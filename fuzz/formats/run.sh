#!/bin/sh
# Runs the PSF and BDF readers' fuzzer for a bounded time, seeded from this folder's seeds and
# a few of the Linux console's own fonts, unpacked, with a dictionary of the BDF keywords and of
# numbers at the edges of their types.
# usage: run.sh FUZZER_BINARY SECONDS [CORPUS_DIR...]
# Crash inputs are written to $FUZZ_ARTIFACTS (default: the current directory). Exit status is
# the fuzzer's: 0 when it ran the whole time without a finding.
. "$(dirname "$0")/../support/prelude.sh"
cp "$here"/seeds/* "$seeds"/
consolefonts=/usr/share/consolefonts
for font in Lat15-Terminus16 Lat15-Fixed14 Uni2-VGA8 Arabic-VGA8 Lat15-Terminus24x12; do
  if [ -f "$consolefonts/$font.psf.gz" ]; then
    gzip -dc "$consolefonts/$font.psf.gz" >"$seeds/$font.psf"
  fi
done
# PSF version 2 of 8 pixels' width, and BDF, come from the converter built beside the fuzzer.
convert=$(dirname "$fuzzer")/vorla-convert
if [ -x "$convert" ] && [ -f "$consolefonts/Lat15-VGA8.psf.gz" ]; then
  "$convert" -q "$consolefonts/Lat15-VGA8.psf.gz" "$seeds/v2.psf" || true
  "$convert" -q "$consolefonts/Lat15-VGA8.psf.gz" "$seeds/v2.psf.gz" || true
  "$convert" -q "$consolefonts/Lat15-VGA8.psf.gz" "$seeds/unicode.bdf" || true
fi
if [ $# -eq 0 ]; then set -- "$seeds"; fi
run() { # SECONDS CORPUS_DIR...
  local time=$1
  shift
  "$fuzzer" -max_total_time="$time" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -dict="$here/bdf.dict" -artifact_prefix="$artifacts/" "$corpus" "$@"
}
# A third of the time on the small BDF seeds alone: among the console fonts' kilobytes the
# dictionary's numbers seldom land in a glyph's box, on these at once. Then everything, with
# what that found.
first=$((seconds / 3))
status=0
[ "$first" -eq 0 ] || run "$first" "$here/seeds" || status=$?
[ "$status" -ne 0 ] || run $((seconds - first)) "$@" || status=$?
exit $status
