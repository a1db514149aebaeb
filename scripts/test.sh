#!/usr/bin/env bash
# Installs what is missing, builds every library and test with the sanitizers and runs every test,
# fuzzes every reader of outside data for a few seconds, and runs the suite again in the optimised
# build that the play command makes. Warnings of the project's own code fail every build.
#
# The sanitizer build (clang) holds the fuzz targets too, its game code carrying the fuzzer's
# coverage; the ThreadSanitizer build makes only the thread tests and their libraries. Every stage's wall-clock and processor time is
# printed at the end, also when a stage fails, so that a change that makes the run longer is seen:
# CI must finish within its limit on a two-core machine (scripts/README.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${SV_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# A miss takes the include list from the compiler's dependency file instead of running the
# preprocessor a second time: an empty cache (a fresh CI machine) costs no more than no cache.
export CCACHE_DEPEND=1
# The test programs' precompiled header leaves the cache its macros and time stamps to ignore.
export CCACHE_SLOPPINESS=pch_defines,time_macros

# ---- Stage times ----
stage_rows=()
stage_name=""
stage_run_start=$SECONDS
stage_times="$(mktemp)"
children_cpu() {  # sets cpu to the processor seconds used so far by this shell's finished children
  times >"$stage_times"  # in this shell: a subshell would count only its own children
  cpu=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' \
    "$stage_times")
}
stage() {
  stage_end
  stage_name=$1
  stage_wall0=$SECONDS
  children_cpu
  stage_cpu0=$cpu
  echo "=== $stage_name"
}
stage_end() {
  [ -n "$stage_name" ] || return 0
  children_cpu
  stage_rows+=("$(printf '%-36s %6d s %8d s' "$stage_name${1:-}" $((SECONDS - stage_wall0)) $((cpu - stage_cpu0)))")
  stage_name=""
}
closing=""
stage_report() {
  local status=$?
  [ "$status" -eq 0 ] || stage_end " (FAILED)"
  stage_end
  echo
  echo "Stage times on $jobs cores (load at the end: $(cut -d' ' -f1-3 /proc/loadavg)):"
  printf '%-36s %8s %10s\n' stage wall processor
  printf '%s\n' "${stage_rows[@]}"
  printf '%-36s %6d s\n' "all" $((SECONDS - stage_run_start))
  rm -f "$stage_times"
  # CTest's summary closes the output.
  [ "$status" -ne 0 ] || [ -z "$closing" ] || printf '\n%s\n' "$closing"
  return "$status"
}
trap stage_report EXIT

stage "install"
"$root/scripts/install-deps.sh"

# Lower layers never include higher ones; the check first proves it catches a wrong include.
stage "layer check"
python3 "$root/scripts/check-layers.py" --self-check
python3 "$root/scripts/check-layers.py" "$root"

# Every build keeps debug information of line tables only: file and line in every report, at a
# fraction of the compile and link time. The sanitizer build is clang's: the fuzz targets need it,
# and it compiles the tests faster than GCC, which still checks every file in the optimised build.
stage "build: sanitizers (ASan, UBSan) and fuzz targets"
build="$root/build/test"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=ON -DSV_FUZZ=ON \
  -DSV_TESTS=ON -DSV_BENCH=OFF -DSV_WERROR=ON -DSV_LINE_TABLES=ON >/dev/null
cmake --build "$build" -j "$jobs"

# Thread tests again under ThreadSanitizer, which cannot share a build with AddressSanitizer:
# the middleware's threads, locks and events; the sound device and the sound library's watchers;
# the lobby's threads and the network manager's listeners of them.
stage "build: ThreadSanitizer"
tsan="$root/build/tsan"
# The emulated line's program runs alone (below); the others are listed longest first.
tsan_alone=netdup/test_netdup_transport
tsan_tests=(netgame/test_netgame_session netdup/test_netdup_session netdup/test_netdup_cluster sound/test_sound netdup/test_netdup_objdup netdup/test_netdup_threads audio/test_audio netdup/test_netdup_late netdup/test_netdup netdup/test_netdup_facade netgame/test_lobby)
CC=clang CXX=clang++ cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_TSAN=ON -DSV_TESTS=ON \
  -DSV_WERROR=ON -DSV_LINE_TABLES=ON >/dev/null
cmake --build "$tsan" -j "$jobs" --target "${tsan_alone##*/}" "${tsan_tests[@]##*/}"

stage "tests: ThreadSanitizer"
mkdir -p "$tsan/logs"
rm -f "$tsan/logs/"*
run_tsan() {
  local t=$1 log="$tsan/logs/${1##*/}.log"
  (cd "$tsan/tests/${t%/*}" && TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan.supp" \
    timeout 300 "./${t##*/}" --gtest_brief=1) >"$log" 2>&1 || echo "${t##*/}" >>"$tsan/logs/FAILED"
  echo "ThreadSanitizer: ${t##*/}: $(grep -o '\[  PASSED  \] [0-9]* tests\?' "$log" || echo FAILED)"
}
export -f run_tsan
export tsan root
# The emulated line really loses datagrams, and its program's line test, starved of processor time,
# retransmits what it has not yet acknowledged until it runs out of time (10,000 messages over the
# lossy line took over 90 s beside another program on two cores, 20 s alone): that program runs
# alone. The others wait on their node processes' timeouts for most of their time: one more at
# once than there are cores, the longest first (on two cores beside busy ones, three at once took
# 164 s where two took 197 s).
run_tsan "$tsan_alone"
printf '%s\n' "${tsan_tests[@]}" | xargs -P "$((jobs + 1))" -I{} bash -c 'run_tsan {}'
if [ -f "$tsan/logs/FAILED" ]; then
  while read -r t; do
    echo "=== ThreadSanitizer: $t failed ==="
    tail -80 "$tsan/logs/$t.log"
  done <"$tsan/logs/FAILED"
  exit 1
fi

# Every reader of outside data under libFuzzer (ASan, UBSan), each target for 15 s, as many at
# once as there are cores: the targets of the sanitizer build.
stage "fuzzing: every target 15 s"
SV_FUZZ_BUILD="$build" "$root/scripts/fuzz.sh" 15

# The session's message fuzzer, over stubs of its own (its own clang build).
stage "session fuzzer: build and 10 s"
sessionfuzz="$root/build/fuzz-session"
CC=clang CXX=clang++ cmake -S "$root/tests/netgame/fuzz" -B "$sessionfuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >/dev/null
cmake --build "$sessionfuzz" -j "$jobs"
mkdir -p "$sessionfuzz/corpus-session"
"$sessionfuzz/session_message_fuzz" -max_total_time=10 "$sessionfuzz/corpus-session" >"$sessionfuzz/fuzz-session.log" 2>&1 ||
  { tail -60 "$sessionfuzz/fuzz-session.log"; exit 1; }
echo "session message fuzzing: no failure in 10 s"

# The suite again in the optimised build, which is the play command's own build: what one
# compiled, the other does not compile again. The benchmarks are built here, not run.
stage "build: optimised (play build)"
rel="$root/build/play"
"$root/scripts/play.sh" --configure
cmake --build "$rel" -j "$jobs"

# The play build installed into a temporary prefix under a desktop account's umask and started
# from another folder as a player's machine runs it, and the Debian package made as a packager on
# such an account makes it, from a shallow clone of the commit under umask 002, and checked as a
# distribution takes one (its version the play build's own); first, the install check shows on
# stand-ins of the game that it fails within its bounds, a stopped game included.
stage "install and package check"
"$root/scripts/check-install.sh" --self-check
"$root/scripts/check-install.sh" "$rel"
"$root/scripts/check-package.sh" --shallow-clone "$rel"

# Every test counts at its first run, but for the tests named here, each run again up to twice
# when it fails, for the reason beside it. A test that fails now and then has a cause to find:
# the network tests over several processes once failed under load, and scripts/repeat-network-tests.sh
# runs them again and again on a loaded machine to show that they no longer do.
rerun_names=(
  # The whole game drawn on GL by llvmpipe in SDL's offscreen window, its pictures read back: on a
  # loaded machine a picture does not always show what the test waits for (at a load of 50 on 8
  # cores, the demo pod's exhaust still glowed a flight after it stopped blowing), and whether the
  # machine's pace or the game is the cause is not yet found.
  'WholeGame\.' 'WholeGameHud\.' 'WholeGameMenus\.'
)
rerun=$(IFS='|'; echo "^(${rerun_names[*]})")
# The tests labelled `realtime` (processes on loopback, emulated latency, timeouts) wait on the
# clock for most of their time: they run beside the others, one more at once than there are cores
# (SV_REALTIME_JOBS), where run among them they held the cores idle for half the suite's time. At
# one per core they still held the optimised suite's two cores half idle, and were its last minute.
realtime_jobs=${SV_REALTIME_JOBS:-$((jobs + 1))}
# The suite of the build folder given, each part a stage of its own: every test but those, then
# those; the summaries go to the folder's ctest.log.
run_suite() {
  local dir=$1 name=$2 status=0 realtime_status=0
  stage "$name"
  # Each program's list of tests is made once, before two CTest runs read it side by side.
  ctest --test-dir "$dir" -N >/dev/null
  ctest --test-dir "$dir" --output-on-failure -j "$realtime_jobs" --timeout 300 -L realtime -E "$rerun" \
    >"$dir/ctest-realtime.log" 2>&1 &
  local realtime=$!
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 -LE realtime -E "$rerun" |
    tee "$dir/ctest.log" || status=$?
  wait "$realtime" || realtime_status=$?
  echo "--- the real-time tests, run beside those:"
  tee -a "$dir/ctest.log" <"$dir/ctest-realtime.log"
  [ "$status" -eq 0 ] && [ "$realtime_status" -eq 0 ] || return 1
  stage "$name, GL (rerun)"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 -R "$rerun" --repeat until-pass:3 |
    tee -a "$dir/ctest.log"
}

run_suite "$rel" "tests: optimised"
# The whole suite last, so that CTest's summaries close the output.
run_suite "$build" "tests: sanitizers"
closing=$(grep -E '^[0-9]+% tests passed' "$build/ctest.log" || true)
