#!/usr/bin/env bash
# Builds the library and the runner, then runs the runner on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default >&2
exec build/default/tools/ocbgp-map/ocbgp-map vo "$@"
