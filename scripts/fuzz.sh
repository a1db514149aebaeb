#!/usr/bin/env bash
# fuzz.sh [SECONDS [NAME...]]: builds every fuzz target (or the named ones) of tests/fuzz/ (clang, libFuzzer, ASan, UBSan) in
# build/fuzz and runs each for SECONDS (15 by default), as many at once as there are cores; with
# --build in place of SECONDS it only builds them (the test command times the two apart). Each
# target starts from its seeds and the inputs kept in tests/fuzz/regressions/<name>/ and grows its
# corpus in build/fuzz/fuzz-corpus/<name>/. A crash, hang, leak or oversized allocation stops that
# target; its input lands in build/fuzz/fuzz-failures/ and the script fails with its report.
# With SV_FUZZ_BUILD=<folder>, a build already configured there with SV_FUZZ is used instead of
# build/fuzz: the test command's sanitizer build, which holds the fuzz targets beside the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=false
if [ "${1:-}" = --build ]; then
  build_only=true
  seconds=0
else
  seconds=${1:-15}
fi
shift || true
jobs=${SV_JOBS:-$(nproc)}
# Absolute: some targets work in a folder of their own, where a relative corpus path would not lead.
build=$(realpath -m "${SV_FUZZ_BUILD:-$root/build/fuzz}")
"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_DEPEND=1

# Debug information of line tables only: a failure's report still names file and line.
if [ -z "${SV_FUZZ_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_LINE_TABLES=ON \
    -DSV_FUZZ=ON -DSV_TESTS=OFF -DSV_BENCH=OFF >/dev/null
fi
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n 's/^sv_fuzz(\([a-z0-9_]*\) .*/\1/p' "$root/tests/fuzz/CMakeLists.txt")
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"
$build_only && exit 0

logs="$build/fuzz-logs"
rm -rf "$logs"
mkdir -p "$logs" "$build/fuzz-failures"
run_one() {
  local name=$1 corpus="$build/fuzz-corpus/$1" kept="$root/tests/fuzz/regressions/$1"
  mkdir -p "$corpus"
  local dirs=("$corpus" "$build/fuzz-seeds/$name")
  [ -d "$kept" ] && dirs+=("$kept")
  # Standard output is closed: readers may print there. Allocations over 512 MB count as failures,
  # as does any input that runs over 10 s.
  timeout $((seconds + 120)) "$build/fuzz-bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=512 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-failures/$name-" "${dirs[@]}" >"$logs/$name.log" 2>&1 ||
    { echo "$name" >>"$logs/FAILED"; }
}
export -f run_one
export build root seconds logs
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

if [ -f "$logs/FAILED" ]; then
  while read -r name; do
    echo "=== fuzz target $name failed ==="
    grep -v '^#\|^INFO\|^MS:\|^stat::' "$logs/$name.log" | tail -60
  done <"$logs/FAILED"
  exit 1
fi
for name in "${targets[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log")
  echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, no failure"
done
