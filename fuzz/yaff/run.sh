#!/bin/sh
# Runs the yaff reader's fuzzer for a bounded time, seeded from the hand-written yaff files of
# the tests and, where the converter is built beside the fuzzer, a FONT file written as yaff,
# with a dictionary of the format's marks.
# usage: run.sh FUZZER_BINARY SECONDS [CORPUS_DIR...]
# Crash inputs are written to $FUZZ_ARTIFACTS (default: the current directory). Exit status is
# the fuzzer's: 0 when it ran the whole time without a finding.
. "$(dirname "$0")/../support/prelude.sh"
cp "$here"/../../tests/fixtures/yaff/*.yaff "$seeds"/
convert=$(dirname "$fuzzer")/vorla-convert
font=$here/../../tests/fixtures/EGA2KOI.CPI
if [ -x "$convert" ] && [ -f "$font" ]; then
  "$convert" -q "$font" -c 878 -H 8 "$seeds/koi8.yaff" || true
fi
if [ $# -eq 0 ]; then set -- "$seeds"; fi
exec "$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/yaff.dict" -artifact_prefix="$artifacts/" "$corpus" "$@"
