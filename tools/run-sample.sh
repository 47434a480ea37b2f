#!/usr/bin/env bash
# Builds the library, the stand-in host and the runner (not the tests and
# benchmarks), then runs the runner on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh sample >&2
cmake --preset default -DOCBGP_TESTS=OFF >/dev/null
cmake --build --preset default --target ocbgp-map >&2
exec build/default/tools/ocbgp-map/ocbgp-map vo "$@"
