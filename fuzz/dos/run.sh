#!/bin/sh
# Runs the fuzzer of the DRFONT, raw font and Unifont hex readers for a bounded time, seeded
# from this folder's seeds and, where the converter is built beside the fuzzer, from a console
# font written as a raw font and as hex.
# usage: run.sh FUZZER_BINARY SECONDS [CORPUS_DIR...]
# Crash inputs are written to $FUZZ_ARTIFACTS (default: the current directory). Exit status is
# the fuzzer's: 0 when it ran the whole time without a finding.
. "$(dirname "$0")/../support/prelude.sh"
cp "$here"/seeds/* "$seeds"/
convert=$(dirname "$fuzzer")/vorla-convert
font=/usr/share/consolefonts/Lat15-Terminus16.psf.gz
if [ -x "$convert" ] && [ -f "$font" ]; then
  "$convert" -q "$font" "$seeds/terminus.f16" || true
  "$convert" -q "$font" "$seeds/terminus.hex" || true
fi
if [ $# -eq 0 ]; then set -- "$seeds"; fi
exec "$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" "$corpus" "$@"
