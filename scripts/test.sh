#!/usr/bin/env bash
# Installs what is missing, builds every library and test with the sanitizers, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=ON -DSV_TESTS=ON -DSV_BENCH=ON
cmake --build "$build" -j "${SV_JOBS:-$(nproc)}"
jobs=${SV_JOBS:-$(nproc)}
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 300
