#!/usr/bin/env bash
# Builds the library, the stand-in host and the runner (not the tests and
# benchmarks) in build/sample, then runs the runner on the bundled sample.
# A folder of its own: the default preset's build keeps its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh sample >&2
cmake --preset sample >/dev/null
cmake --build --preset sample >&2
exec build/sample/tools/ocbgp-map/ocbgp-map vo "$@"
