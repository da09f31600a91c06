#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and end-to-end tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
jobs=$(nproc)

# Fuzzers first, so that the test summary closes the output.
fuzz_seconds=${VORLA_FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLA_FUZZ=ON -DVORLA_TESTS=OFF -DVORLA_BENCH=OFF >/dev/null
cmake --build "$top/build-fuzz" -j"$jobs" >/dev/null
for fuzzer in loader cpx2cpi; do
  echo "== fuzz $fuzzer for ${fuzz_seconds}s"
  log="$top/build-fuzz/$fuzzer-fuzz.log"
  if ! (cd "$top/build-fuzz" && FUZZ_ARTIFACTS="$top/build-fuzz" \
        "$top/fuzz/$fuzzer/run.sh" "$top/build-fuzz/bin/${fuzzer}_fuzz" "$fuzz_seconds") >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz $fuzzer: failed (inputs kept in build-fuzz/)"
    exit 1
  fi
  tail -n 2 "$log"
done

cmake -S "$top" -B "$top/build-test" -DCMAKE_BUILD_TYPE=Debug -DVORLA_SANITIZE=ON >/dev/null
cmake --build "$top/build-test" -j"$jobs" >/dev/null
ctest --test-dir "$top/build-test" --output-on-failure -j"$jobs" --timeout 600
