#!/usr/bin/env bash
# Installs what is missing, builds every library and test with the sanitizers, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Lower layers never include higher ones; the check first proves it catches a wrong include.
python3 "$root/scripts/check-layers.py" --self-check
python3 "$root/scripts/check-layers.py" "$root"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=ON -DSV_TESTS=ON -DSV_BENCH=ON
cmake --build "$build" -j "${SV_JOBS:-$(nproc)}"
jobs=${SV_JOBS:-$(nproc)}

# Thread tests again under ThreadSanitizer, which cannot share a build with AddressSanitizer:
# the middleware's threads, locks and events; the sound device and the sound library's watchers;
# the lobby's threads.
tsan="$root/build/tsan"
tsan_tests=(netdup/test_netdup_threads netdup/test_netdup netdup/test_netdup_transport netdup/test_netdup_cluster netdup/test_netdup_objdup netdup/test_netdup_facade netdup/test_netdup_session audio/test_audio sound/test_sound netgame/test_lobby)
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_TSAN=ON -DSV_TESTS=ON
cmake --build "$tsan" -j "$jobs" --target "${tsan_tests[@]##*/}"
for t in "${tsan_tests[@]}"; do
  (cd "$tsan/tests/${t%/*}" && TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan.supp" \
    timeout 300 "./${t##*/}" --gtest_brief=1)
done

# The middleware's message and datagram readers under libFuzzer (clang only), for a bounded time.
fuzz="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root/tests/netdup/fuzz" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)"
cmake --build "$fuzz" -j "$jobs"
mkdir -p "$fuzz/corpus"
"$fuzz/netdup_message_fuzz" -max_total_time=20 "$fuzz/corpus" >"$fuzz/fuzz.log" 2>&1 || { tail -60 "$fuzz/fuzz.log"; exit 1; }
echo "message fuzzing: no failure in 20 s"
mkdir -p "$fuzz/corpus-datagram"
"$fuzz/netdup_datagram_fuzz" -max_total_time=20 "$fuzz/corpus-datagram" >"$fuzz/fuzz-datagram.log" 2>&1 ||
  { tail -60 "$fuzz/fuzz-datagram.log"; exit 1; }
echo "datagram fuzzing: no failure in 20 s"
mkdir -p "$fuzz/corpus-cluster"
"$fuzz/netdup_cluster_fuzz" -max_total_time=10 "$fuzz/corpus-cluster" >"$fuzz/fuzz-cluster.log" 2>&1 ||
  { tail -60 "$fuzz/fuzz-cluster.log"; exit 1; }
echo "cluster message fuzzing: no failure in 10 s"
mkdir -p "$fuzz/corpus-objdup"
"$fuzz/netdup_objdup_fuzz" -max_total_time=10 "$fuzz/corpus-objdup" >"$fuzz/fuzz-objdup.log" 2>&1 ||
  { tail -60 "$fuzz/fuzz-objdup.log"; exit 1; }
echo "object protocol fuzzing: no failure in 10 s"

# The lobby's frame decoders under libFuzzer, likewise.
lobbyfuzz="$root/build/fuzz-lobby"
CC=clang CXX=clang++ cmake -S "$root/tests/netgame/fuzz" -B "$lobbyfuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)"
cmake --build "$lobbyfuzz" -j "$jobs"
mkdir -p "$lobbyfuzz/corpus"
"$lobbyfuzz/lobby_frame_fuzz" -max_total_time=10 "$lobbyfuzz/corpus" >"$lobbyfuzz/fuzz.log" 2>&1 ||
  { tail -60 "$lobbyfuzz/fuzz.log"; exit 1; }
echo "lobby frame fuzzing: no failure in 10 s"
mkdir -p "$lobbyfuzz/corpus-session"
"$lobbyfuzz/session_message_fuzz" -max_total_time=10 "$lobbyfuzz/corpus-session" >"$lobbyfuzz/fuzz-session.log" 2>&1 ||
  { tail -60 "$lobbyfuzz/fuzz-session.log"; exit 1; }
echo "session message fuzzing: no failure in 10 s"

# The whole suite last, so that CTest's summary closes the output.
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 300
