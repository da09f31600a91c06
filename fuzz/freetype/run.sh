#!/bin/sh
# Runs the fuzzer of the readers of FreeType's fonts for a bounded time, seeded with small fonts
# made from Debian's (scripts/deps.sh installs them for the tests): DejaVu Sans Mono and Noto
# Sans Mono cut down to ASCII and some box drawing by pyftsubset, and a PCF that bdftopcf makes
# of a BDF the converter built beside the fuzzer writes.
# usage: run.sh FUZZER_BINARY SECONDS [CORPUS_DIR...]
# Crash inputs are written to $FUZZ_ARTIFACTS (default: the current directory). Exit status is
# the fuzzer's: 0 when it ran the whole time without a finding.
. "$(dirname "$0")/../support/prelude.sh"
truetype=/usr/share/fonts/truetype
subset() { # FONT OUTPUT
  if command -v pyftsubset >/dev/null && [ -f "$1" ]; then
    pyftsubset "$1" --unicodes=U+0020-007E,U+2500-2503,U+2550-256C,U+2588 \
      --output-file="$2" 2>/dev/null || true
  fi
}
subset "$truetype/dejavu/DejaVuSansMono.ttf" "$seeds/dejavu.ttf"
subset "$truetype/noto/NotoSansMono-Regular.ttf" "$seeds/noto.ttf"
convert=$(dirname "$fuzzer")/vorla-convert
font=/usr/share/consolefonts/Lat15-Fixed13.psf.gz
if [ -x "$convert" ] && command -v bdftopcf >/dev/null && [ -f "$font" ]; then
  "$convert" -q --fit "$font" "$seeds/fixed.bdf" && bdftopcf -o "$seeds/fixed.pcf" "$seeds/fixed.bdf" || true
  rm -f "$seeds/fixed.bdf"
fi
[ -n "$(ls -A "$seeds")" ] || echo "note: no seed fonts could be made; fuzzing without seeds" >&2
if [ $# -eq 0 ]; then set -- "$seeds"; fi
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" "$corpus" "$@" || status=$?
exit $status
