#!/usr/bin/env bash
# race-fuzz.sh [SECONDS [FIRST_SEED]]: builds the randomised race test (test_game_race_fuzz: the demo race with its
# scripts acting at random from a seed) in the sanitizer build, build/test, configured as the test command
# configures it, and runs new seeds for SECONDS (600 by default): from FIRST_SEED on, by default from one drawn
# from the clock, so that each run tries other seeds. SV_JOBS programs run at once (1 by default), each taking
# the next batch of 10 seeds; a batch started before the time is up runs to its end. SV_RACE_FUZZ_FRAMES sets
# the random frames of each seed (300 by default). A failure stops the run: the script prints the failing seed
# with its report and fails; the output of every failed batch stays in build/test/race-fuzz/, and the watches
# that a passing seed left open at the race's end (their event never seen to act) are gathered in
# build/test/race-fuzz/open-watches, each after its seed. A seed runs
# again alone as the failure says, and races the same alone as in its batch: the script runs each failing
# seed alone once and compares the digests of its actions and pods that both runs print.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
first=${2:-$(($(date +%s) % 1000000 * 1000))}
jobs=${SV_JOBS:-1}
batch=10
build="$root/build/test"
"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_DEPEND=1
export CCACHE_SLOPPINESS=pch_defines,time_macros
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=ON -DSV_FUZZ=ON \
  -DSV_TESTS=ON -DSV_BENCH=OFF -DSV_WERROR=ON -DSV_LINE_TABLES=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target test_game_race_fuzz

program="$build/tests/game/test_game_race_fuzz"
out="$build/race-fuzz"
rm -rf "$out"
mkdir -p "$out"
deadline=$((SECONDS + seconds))
# Worker w runs batches w, w + jobs, w + 2 jobs, ... until the time is up or a batch fails.
worker() {
  local w=$1 k=$1 from log
  while [ $SECONDS -lt $deadline ] && [ ! -e "$out/FAILED" ]; do
    from=$((first + k * batch))
    log="$out/seeds-$from.log"
    if (cd "$build/tests/game" && SV_RACE_FUZZ_SEEDS="$from-$((from + batch - 1))" "$program" --gtest_filter='Seeds/*' \
      >"$log" 2>&1); then
      echo "$batch" >>"$out/passed-$w"
      awk '/^\[ RUN/ { seed = $NF; sub(/.*seed/, "seed ", seed) }
        /still watched at the race.s end/ { print seed ": " $0 }' "$log" >>"$out/open-$w"
      rm -f "$log"
    else
      echo "$log" >>"$out/FAILED"
    fi
    k=$((k + jobs))
  done
}
pids=()
for ((w = 0; w < jobs; ++w)); do
  worker "$w" &
  pids+=($!)
done
wait "${pids[@]}"

shopt -s nullglob
counts=("$out"/passed-*)
passed=$(awk '{ n += $1 } END { print n + 0 }' /dev/null "${counts[@]}")
opens=("$out"/open-*)
cat /dev/null "${opens[@]}" >"$out/open-watches"
echo "race fuzz: $(wc -l <"$out/open-watches") watches left open at a passing seed's end ($out/open-watches)"
if [ -e "$out/FAILED" ]; then
  while read -r log; do
    # The seeds GoogleTest saw fail; after a sanitizer's report, which ends the program, the one it was running.
    seeds=$(sed -n 's/^\[  FAILED  \] .*\/seed\([0-9]*\),.*/\1/p' "$log" | sort -un | tr '\n' ' ')
    [ -n "$seeds" ] || seeds=$(sed -n 's/^\[ RUN      \] .*\/seed\([0-9]*\)$/\1/p' "$log" | tail -1)
    echo "=== race fuzz: seed ${seeds:-?} failed (SV_RACE_FUZZ_SEEDS=$seeds $program); report in $log ==="
    grep -v '^ALSA\|^AL lib' "$log" | grep -A60 'ERROR: AddressSanitizer\|runtime error\|Failure' | head -80
    for seed in $seeds; do
      alone=$(cd "$build/tests/game" && SV_RACE_FUZZ_SEEDS=$seed "$program" --gtest_filter='Seeds/*' 2>&1 |
        grep "^seed $seed:" || true)
      inBatch=$(grep "^seed $seed:" "$log" || true)
      if [ -z "$inBatch" ] || [ -z "$alone" ]; then
        echo "seed $seed: no digest to compare (the race stopped before its end)"
      elif [ "$alone" = "$inBatch" ]; then
        echo "seed $seed races the same alone: $alone"
      else
        echo "seed $seed races otherwise alone: $alone (in its batch: $inBatch)"
      fi
    done
  done <"$out/FAILED"
  echo "race fuzz: $passed seeds passed before the failure"
  exit 1
fi
echo "race fuzz: $passed seeds from $first on in $seconds s ($jobs at once), no failure"
