#!/usr/bin/env bash
# Runs the network tests again and again in the sanitizer build, several at once, so that a test that
# fails only now and then, or only on a loaded machine, shows: the tests of several processes on
# loopback (the middleware's nodes, the session's stations, the LAN races of whole games), the
# network race's station and messages, and the plain transport. Not part of CI: it takes as long as its longest test times the runs.
#
#   scripts/repeat-network-tests.sh [runs] [copies] [jobs]
#
# Each test runs `runs` times in all (20 by default), spread over `copies` CTest processes that run
# side by side (2 by default), each running `jobs` tests at once (the cores by default): every test
# runs until it fails or has run its share. The machine's load is printed every minute and at the
# end; the output of each copy is kept in build/test/repeat-<copy>.log. Build first (scripts/test.sh,
# or cmake --build build/test). The exit status is that of the first copy that failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
copies=${2:-2}
jobs=${3:-$(nproc)}
build="$root/build/test"
# The tests whose programs start other processes on loopback, the network race's station, and the
# network race's messages and the plain transport on loopback in one process, whose waits a loaded
# machine stretches as well.
tests='^(LanRace|LanStations|LanSessionProcesses|SessionProcesses|ClusterProcesses|NetworkStarted|ThreeStations|ObjDupProcesses|TwoProcessTest|NetRaceStation|NetRace|PlainTransportTest)\.'

[ -f "$build/CTestTestfile.cmake" ] || { echo "no sanitizer build in $build: run scripts/test.sh first" >&2; exit 2; }
share=$(((runs + copies - 1) / copies))
echo "Each test $((share * copies)) times: $copies copies of CTest side by side, each test $share times in a row," \
  "$jobs tests at once in each; load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Tests: $(cd "$build" && ctest -N -R "$tests" | grep -c 'Test *#')"

start=$SECONDS
pids=()
for ((c = 1; c <= copies; ++c)); do
  (cd "$build" && ctest -R "$tests" -j "$jobs" --timeout 600 --output-on-failure --repeat "until-fail:$share" \
    >"$build/repeat-$c.log" 2>&1) &
  pids+=($!)
done
# The load while they run.
(while sleep 60; do echo "  $(((SECONDS - start) / 60)) min: load $(cut -d' ' -f1-3 /proc/loadavg)"; done) &
watcher=$!
status=0
for ((c = 1; c <= copies; ++c)); do
  wait "${pids[c - 1]}" || { [ "$status" -ne 0 ] || status=$?; }
done
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true

echo
for ((c = 1; c <= copies; ++c)); do
  log="$build/repeat-$c.log"
  echo "Copy $c: $(grep -E '^[0-9]+% tests passed' "$log" || echo 'no summary')"
  sed -n '/The following tests FAILED/,$p' "$log"
done
echo "$(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s; load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
