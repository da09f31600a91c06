# Sourced by a fuzzer's run.sh taking FUZZER_BINARY SECONDS [CORPUS_DIR...]: sets `fuzzer`,
# `seconds`, `here` (the run.sh's folder) and `artifacts` (where crash inputs go:
# $FUZZ_ARTIFACTS, default the current directory), leaves the corpus folders as the arguments,
# and makes two scratch folders removed at exit: `corpus` for new inputs, `seeds` for seeds
# made at run time. The seed folders given are only read.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 FUZZER_BINARY SECONDS [CORPUS_DIR...]" >&2
  exit 2
fi
fuzzer=$(realpath "$1")
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
artifacts=${FUZZ_ARTIFACTS:-$PWD}
corpus=$(mktemp -d)
seeds=$(mktemp -d)
trap 'rm -rf "$corpus" "$seeds"' EXIT
