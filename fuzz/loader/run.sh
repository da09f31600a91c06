#!/bin/sh
# Runs the loader's fuzzer for a bounded time, seeded from the plain font fixtures.
# usage: run.sh FUZZER_BINARY|BUILD_DIR SECONDS [CORPUS_DIR...]
# Given a build folder, the fuzzer is its bin/loader_fuzz.
# Without corpus folders the fixtures are the seeds. Crash inputs are written to
# $FUZZ_ARTIFACTS (default: the current directory). Exit status is the fuzzer's.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 FUZZER_BINARY|BUILD_DIR SECONDS [CORPUS_DIR...]" >&2
  exit 2
fi
fuzzer=$1
[ -d "$fuzzer" ] && fuzzer=$fuzzer/bin/loader_fuzz
fuzzer=$(realpath "$fuzzer")
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
artifacts=${FUZZ_ARTIFACTS:-$PWD}
if [ $# -eq 0 ]; then
  fixtures=$here/../../tests/fixtures
  if [ -d "$fixtures" ]; then
    set -- "$fixtures"
  else
    echo "note: $fixtures not found; fuzzing without seeds" >&2
  fi
fi

# New inputs go to a scratch corpus first; the seed folders are only read.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" "$corpus" "$@" || status=$?
exit $status
