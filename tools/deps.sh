#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (as root), or
# says which to install.
#
#   tools/deps.sh          everything: library, runner, tests, benchmarks, fuzzers
#   tools/deps.sh sample   what the library and the runner alone need
set -euo pipefail

packages=(cmake ninja-build g++ python3 pkg-config nlohmann-json3-dev libyang2-dev)
if [ "${1:-}" != sample ]; then
  packages+=(binutils googletest libgtest-dev libgmock-dev libbenchmark-dev
             libyang2-tools clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "missing packages; run as root:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
