#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and end-to-end tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers for a bounded time.
# The fuzzers run side by side, beside the sanitized build and its tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
jobs=$(nproc)
fuzz_seconds=${VORLA_FUZZ_SECONDS:-60}
fuzzers=(loader cpx2cpi formats png dos yaff freetype)
# The format readers' fuzzers run half as long.
seconds_of() {
  case $1 in
    formats | png | dos | yaff | freetype) echo $(((fuzz_seconds + 1) / 2)) ;;
    *) echo "$fuzz_seconds" ;;
  esac
}

fuzz_all() {
  CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORLA_FUZZ=ON -DVORLA_TESTS=OFF -DVORLA_BENCH=OFF >/dev/null
  cmake --build "$top/build-fuzz" -j"$jobs" >/dev/null
  local pids=()
  for fuzzer in "${fuzzers[@]}"; do
    (cd "$top/build-fuzz" && FUZZ_ARTIFACTS="$top/build-fuzz" \
       "$top/fuzz/$fuzzer/run.sh" "$top/build-fuzz/bin/${fuzzer}_fuzz" "$(seconds_of "$fuzzer")") \
      >"$top/build-fuzz/$fuzzer-fuzz.log" 2>&1 &
    pids+=($!)
  done
  local status=0 i
  for i in "${!fuzzers[@]}"; do
    wait "${pids[$i]}" || { echo "fuzz ${fuzzers[$i]}: failed" >"$top/build-fuzz/${fuzzers[$i]}-fuzz.failed"; status=1; }
  done
  return $status
}

mkdir -p "$top/build-fuzz"
rm -f "$top"/build-fuzz/*-fuzz.failed
fuzz_all >"$top/build-fuzz/fuzz.log" 2>&1 &
fuzz_pid=$!

test_status=0
cmake -S "$top" -B "$top/build-test" -DCMAKE_BUILD_TYPE=Debug -DVORLA_SANITIZE=ON >/dev/null
cmake --build "$top/build-test" -j"$jobs" >/dev/null
ctest --test-dir "$top/build-test" --output-on-failure -j"$jobs" --timeout 600 \
  >"$top/build-test/ctest.log" 2>&1 || test_status=$?

# One definition of every name: a release build with link-time optimisation, where GCC holds
# the types of all of a program's translation units together and stops at two of one name.
odr_status=0
cmake -S "$top" -B "$top/build-odr" -DCMAKE_BUILD_TYPE=Release -DVORLA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-flto=auto -Werror=odr" -DCMAKE_EXE_LINKER_FLAGS="-flto=auto -Werror=odr" \
  >/dev/null
cmake --build "$top/build-odr" -j"$jobs" >"$top/build-odr/build.log" 2>&1 || odr_status=$?

fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
for fuzzer in "${fuzzers[@]}"; do
  log="$top/build-fuzz/$fuzzer-fuzz.log"
  echo "== fuzz $fuzzer for $(seconds_of "$fuzzer")s"
  if [ -e "$top/build-fuzz/$fuzzer-fuzz.failed" ] || [ ! -s "$log" ]; then
    tail -n 60 "$log" 2>/dev/null || true
    echo "fuzz $fuzzer: failed (inputs kept in build-fuzz/)"
  else
    tail -n 2 "$log"
  fi
done
[ "$fuzz_status" -eq 0 ] || tail -n 20 "$top/build-fuzz/fuzz.log"

echo "== one definition of every name (release build with -flto -Werror=odr)"
if [ "$odr_status" -eq 0 ]; then
  echo "no name defined twice"
else
  grep -A 4 -e 'One Definition Rule' -e 'error:' "$top/build-odr/build.log" | head -n 60
fi

# The test summary closes the output.
cat "$top/build-test/ctest.log"
[ "$fuzz_status" -eq 0 ] && [ "$test_status" -eq 0 ] && [ "$odr_status" -eq 0 ]
