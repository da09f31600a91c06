#!/bin/sh
# Runs the converter's fuzzer for a bounded time, seeded from the compressed font fixtures.
# usage: run.sh FUZZER_BINARY SECONDS [FIXTURE_DIR]
# Crash inputs are written to $FUZZ_ARTIFACTS (default: the current directory).
# Exit status is the fuzzer's: 0 when it ran the whole time without a finding.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 FUZZER_BINARY SECONDS [FIXTURE_DIR]" >&2
  exit 2
fi
fuzzer=$(realpath "$1")
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
fixtures=${3:-$here/../../tests/fixtures}
artifacts=${FUZZ_ARTIFACTS:-$PWD}

# New inputs go to a scratch corpus; the fixture folder is only read.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
set -- "$corpus"
if [ -d "$fixtures" ]; then
  set -- "$@" "$fixtures"
else
  echo "note: $fixtures not found; fuzzing without seeds" >&2
fi
status=0
# 16384 is the length with which the harness, reading its input from the end of a page, finds a
# decoder reading past a short stream within seconds; keep it when changing the harness.
"$fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" "$@" || status=$?
exit $status
