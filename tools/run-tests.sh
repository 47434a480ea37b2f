#!/usr/bin/env bash
# Builds and runs the whole test suite; the concurrency test under
# ThreadSanitizer; a plain Release build; the fuzzer for a minute (clang);
# then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
suite() {
  echo "== $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1"
}

suite default
suite tsan

# As a user builds it: no preset, so no -Werror; a new compiler's warning
# must not fail the library or the runner.
echo "== release build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target ymap_oc_bgp ocbgp-map

echo "== fuzz (60 s)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
# New inputs go to the scratch directory; the seeds stay as they are.
if ! build/fuzz/fuzz/vo_fuzz -max_total_time=60 -print_final_stats=1 -artifact_prefix=build/fuzz/ \
       "$corpus" fuzz/corpus >build/fuzz/vo_fuzz.log 2>&1; then
  tail -n 60 build/fuzz/vo_fuzz.log
  echo "vo_fuzz failed: the input is in build/fuzz/ (crash-*, leak-*); add it to fuzz/regressions/" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss)' build/fuzz/vo_fuzz.log

suite asan
