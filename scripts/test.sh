#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and end-to-end tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers for a bounded time.
# The fuzzers run side by side, beside the sanitized build and its tests.
#
# Each phase says on a line when it starts and when it ends, with the seconds since the start
# and its own; the tests show ctest's progress as they go, and ctest's summary comes last. A
# phase is a function run by `phase "NAME" FUNCTION`, which must report its own failure by its
# status (set -e does not reach into it); a fuzzer is a name in `fuzzers`.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
began=$SECONDS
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

say() { printf '[%4ds] %s\n' $((SECONDS - began)) "$*"; }
phase() {
  local name=$1 since=$SECONDS status=0
  shift
  say "$name: started"
  "$@" || status=$?
  if [ "$status" -eq 0 ]; then
    say "$name: done in $((SECONDS - since))s"
  else
    say "$name: FAILED (status $status) after $((SECONDS - since))s"
  fi
  return "$status"
}
# A step's own output goes to its log; where it fails, the end of the log is shown.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || {
    local status=$?
    tail -n 40 "$log"
    echo "(the whole log: $log)"
    return "$status"
  }
}

packages() { "$top/scripts/deps.sh" test; }

# In the background: the fuzzers' build, then every fuzzer side by side. The run's other
# phases go on meanwhile; this says when the fuzzers start.
fuzz_all() {
  local since=$SECONDS
  if ! logged "$top/build-fuzz/build.log" build_fuzzers; then
    say "fuzzers: the build FAILED after $((SECONDS - since))s"
    return 1
  fi
  local pids=() fuzzer started=""
  for fuzzer in "${fuzzers[@]}"; do
    (cd "$top/build-fuzz" && FUZZ_ARTIFACTS="$top/build-fuzz" \
       "$top/fuzz/$fuzzer/run.sh" "$top/build-fuzz/bin/${fuzzer}_fuzz" "$(seconds_of "$fuzzer")") \
      >"$top/build-fuzz/$fuzzer-fuzz.log" 2>&1 &
    pids+=($!)
    started+="${started:+, }$fuzzer $(seconds_of "$fuzzer")s"
  done
  say "fuzzers: built in $((SECONDS - since))s, now running: $started"
  local status=0 i
  for i in "${!fuzzers[@]}"; do
    wait "${pids[$i]}" || { echo "fuzz ${fuzzers[$i]}: failed" >"$top/build-fuzz/${fuzzers[$i]}-fuzz.failed"; status=1; }
  done
  return $status
}
build_fuzzers() {
  CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORLA_FUZZ=ON -DVORLA_TESTS=OFF -DVORLA_BENCH=OFF &&
    cmake --build "$top/build-fuzz" -j"$jobs"
}
start_fuzzers() {
  mkdir -p "$top/build-fuzz"
  rm -f "$top"/build-fuzz/*-fuzz.failed
  fuzz_all &
  fuzz_pid=$!
}

sanitized_build() {
  mkdir -p "$top/build-test"
  logged "$top/build-test/build.log" bash -c '
    cmake -S "$1" -B "$1/build-test" -DCMAKE_BUILD_TYPE=Debug -DVORLA_SANITIZE=ON &&
      cmake --build "$1/build-test" -j"$2"' build "$top" "$jobs"
}

# One definition of every name: a release build with link-time optimisation, where GCC holds
# the types of all of a program's translation units together and stops at two of one name.
odr_build() {
  mkdir -p "$top/build-odr"
  cmake -S "$top" -B "$top/build-odr" -DCMAKE_BUILD_TYPE=Release -DVORLA_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-flto=auto -Werror=odr" -DCMAKE_EXE_LINKER_FLAGS="-flto=auto -Werror=odr" \
    >"$top/build-odr/build.log" 2>&1 &&
    cmake --build "$top/build-odr" -j"$jobs" >>"$top/build-odr/build.log" 2>&1
}
# What the release build found is told with the results, before the summary.
odr_report() {
  echo "== one definition of every name (release build with -flto -Werror=odr)"
  if [ "$odr_status" -eq 0 ]; then
    echo "no name defined twice"
  else
    grep -A 4 -e 'One Definition Rule' -e 'error:' "$top/build-odr/build.log" | head -n 60
  fi
}

tests() {
  ctest --test-dir "$top/build-test" --output-on-failure -j"$jobs" --timeout 600 2>&1 |
    tee "$top/build-test/ctest.log"
}

fuzz_results() {
  local status=0 fuzzer log
  wait "$fuzz_pid" || status=$?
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
  return $status
}

phase packages packages
say "fuzzers: started, built in build-fuzz and run in the background"
start_fuzzers
odr_status=0
phase "release build for one definition of every name" odr_build || odr_status=$?
phase "sanitized build" sanitized_build
test_status=0
phase tests tests || test_status=$?
fuzz_status=0
phase "fuzzers' results" fuzz_results || fuzz_status=$?
odr_report

# The test summary closes the output.
say "all phases done; the tests' summary:"
summary=$(sed -n '/tests passed, /,$p' "$top/build-test/ctest.log")
echo "${summary:-no summary from ctest: see build-test/ctest.log}"
[ "$fuzz_status" -eq 0 ] && [ "$test_status" -eq 0 ] && [ "$odr_status" -eq 0 ]
