#!/usr/bin/env bash
# Builds and runs the whole test suite, with GCC and then with clang; the
# concurrency tests under ThreadSanitizer; a plain Release build; each fuzzer
# for a minute (clang); then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
# OCBGP_JOBS=N builds and runs tests N at a time (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=()
if [ -n "${OCBGP_JOBS:-}" ]; then
  export CMAKE_BUILD_PARALLEL_LEVEL=$OCBGP_JOBS
  jobs=(-j "$OCBGP_JOBS")
fi
suite() {
  echo "== $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1" "${jobs[@]}"
}

suite default
suite clang
suite tsan

# As a user builds it: no preset, so no -Werror; a new compiler's warning
# must not fail the library or the runner.
echo "== release build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target ymap_oc_bgp ocbgp-map

# Each fuzzer for a minute with its seed corpus, all three at once; new
# inputs go to scratch directories, the seeds stay as they are.
FUZZERS=(vo_fuzz ov_fuzz rfc7951_fuzz)
echo "== fuzz (60 s: ${FUZZERS[*]})"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fuzz() {
  local dict=()
  [ -f "fuzz/$1.dict" ] && dict=("-dict=fuzz/$1.dict")
  mkdir -p "$scratch/$1"
  build/fuzz/fuzz/$1 -max_total_time=60 -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 "${dict[@]}" \
    -artifact_prefix=build/fuzz/$1- "$scratch/$1" fuzz/corpus/$1 >build/fuzz/$1.log 2>&1
}
declare -A pids
for f in "${FUZZERS[@]}"; do
  fuzz "$f" &
  pids[$f]=$!
done
failed=0
for f in "${FUZZERS[@]}"; do
  if wait "${pids[$f]}"; then
    echo "$f: $(grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' build/fuzz/$f.log | tr -s ' \n' ' ')"
  else
    tail -n 60 build/fuzz/$f.log
    echo "$f failed: the input is build/fuzz/$f-crash-* (leak-*, timeout-*, oom-*); add it to fuzz/regressions/$f/" >&2
    failed=1
  fi
done
[ "$failed" = 0 ]

suite asan
