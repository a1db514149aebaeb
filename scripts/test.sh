#!/usr/bin/env bash
# Installs what is missing, builds every library and test with the sanitizers and runs every test,
# fuzzes every reader of outside data for a few seconds, and runs the suite again in the optimised
# build that the play command makes. Warnings of the project's own code fail every build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Lower layers never include higher ones; the check first proves it catches a wrong include.
python3 "$root/scripts/check-layers.py" --self-check
python3 "$root/scripts/check-layers.py" "$root"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=ON -DSV_TESTS=ON -DSV_BENCH=ON -DSV_WERROR=ON
cmake --build "$build" -j "${SV_JOBS:-$(nproc)}"
jobs=${SV_JOBS:-$(nproc)}

# Thread tests again under ThreadSanitizer, which cannot share a build with AddressSanitizer:
# the middleware's threads, locks and events; the sound device and the sound library's watchers;
# the lobby's threads and the network manager's listeners of them.
tsan="$root/build/tsan"
tsan_tests=(netdup/test_netdup_threads netdup/test_netdup netdup/test_netdup_transport netdup/test_netdup_cluster netdup/test_netdup_objdup netdup/test_netdup_facade netdup/test_netdup_session audio/test_audio sound/test_sound netgame/test_lobby netgame/test_netgame_session)
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_TSAN=ON -DSV_TESTS=ON -DSV_WERROR=ON
cmake --build "$tsan" -j "$jobs" --target "${tsan_tests[@]##*/}"
for t in "${tsan_tests[@]}"; do
  (cd "$tsan/tests/${t%/*}" && TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan.supp" \
    timeout 300 "./${t##*/}" --gtest_brief=1)
done

# Every reader of outside data under libFuzzer (clang, ASan, UBSan), each target for 15 s.
"$root/scripts/fuzz.sh" 15

# The session's message fuzzer, over stubs of its own (its own clang build).
sessionfuzz="$root/build/fuzz-session"
CC=clang CXX=clang++ cmake -S "$root/tests/netgame/fuzz" -B "$sessionfuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)"
cmake --build "$sessionfuzz" -j "$jobs"
mkdir -p "$sessionfuzz/corpus-session"
"$sessionfuzz/session_message_fuzz" -max_total_time=10 "$sessionfuzz/corpus-session" >"$sessionfuzz/fuzz-session.log" 2>&1 ||
  { tail -60 "$sessionfuzz/fuzz-session.log"; exit 1; }
echo "session message fuzzing: no failure in 10 s"

# The suite again in the optimised build that the play command makes, without sanitizers.
rel="$root/build/rel"
cmake -S "$root" -B "$rel" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_TESTS=ON -DSV_BENCH=OFF -DSV_WERROR=ON
cmake --build "$rel" -j "$jobs"
# A failed test is run again, up to twice: the multi-process network tests and the whole-game
# picture tests depend on timing that a loaded machine sometimes misses.
(cd "$rel" && ctest --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:3)

# The whole suite last, so that CTest's summary closes the output.
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:3
