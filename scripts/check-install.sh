#!/usr/bin/env bash
# Checks the game as a player's machine gets it, from a build folder of the game (CI gives the
# play build): installed into a temporary prefix, which is then made read-only, the installed
# program answers --help, --version and its mistakes, and, started from another folder on SDL's
# offscreen driver with the player's folders (XDG_DATA_HOME, XDG_CONFIG_HOME) temporary too, runs
# the demo race and says how far it got: a run that did not reach the race's start, or that had no
# data to race on, fails. Then, on an X server of its own (Xvfb) with keys typed by xdotool, it
# makes a new profile through its menus. What it writes lands in the player's folder and nothing
# under the prefix changes. The build's Debian package has a check of its own (check-package.sh).
#
# It fails rather than hangs: every program it waits for is ended after a bound (TERM, then KILL,
# which a stopped program cannot ignore), and the whole check after SV_CHECK_INSTALL_LIMIT seconds
# (900 unless set). --self-check shows that on stand-ins of the game, a stopped one among them.
# Usage: check-install.sh BUILD_FOLDER | --self-check
set -euo pipefail
script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
limit=${SV_CHECK_INSTALL_LIMIT:-900}
# Seconds between a bound's TERM and its KILL; seconds the demo race may take.
grace=${SV_CHECK_INSTALL_GRACE:-10}
race_bound=${SV_CHECK_INSTALL_RACE_BOUND:-300}

# The whole check runs again under timeout(1), in a process group of its own that the time-out
# ends whole; inside, its TERM ends the check through the cleanup below.
if [ -z "${SV_CHECK_INSTALL_BOUNDED:-}" ]; then
  SV_CHECK_INSTALL_BOUNDED=1 timeout -k 30 "$limit" "$script" "$@" &
  checker=$!
  # Outside the terminal's process group, the check hears of an interrupt or a TERM from here.
  trap 'kill -TERM "$checker" 2>/dev/null' INT TERM
  while :; do
    status=0
    wait "$checker" || status=$?
    # A signal trapped here ends the wait at once; the check then ends within its bounds.
    ((status > 128)) && kill -0 "$checker" 2>/dev/null || break
  done
  [ "$status" -ne 124 ] && [ "$status" -ne 137 ] || echo "check-install: the check did not end within $limit s" >&2
  exit "$status"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/sv3-install-XXXXXX")
pids=()
fail() {
  echo "check-install: $*" >&2
  exit 1
}
# Whether a process the check started still runs (until it is waited for, one that ended stays as
# a zombie, which a signal would still find).
running() {
  local state
  { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null || return 1
  [ "$state" != Z ]
}
# Ends a process the check started and collects it, its status in ended_status: TERM, and KILL
# when it has not ended within SECONDS.
end_process() {  # end_process PID SECONDS
  local deadline=$((SECONDS + $2))
  kill -TERM "$1" 2>/dev/null || true
  while running "$1" && ((SECONDS < deadline)); do sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  ended_status=0
  wait "$1" 2>/dev/null || ended_status=$?
}
# The check no longer ends a process it has collected: its number may be another's by then.
forget() {
  local kept=() pid
  for pid in "${pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  pids=("${kept[@]}")
}
cleanup() {
  trap '' TERM
  for pid in "${pids[@]}"; do end_process "$pid" "$grace"; done
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'fail "ended by its time-out or an interrupt"' TERM
# Runs a command for at most SECONDS, then ends it as end_process does. It stays in the check's
# process group, which the check's own time-out ends. Its status is 124 or 137 when it was ended.
bounded() {  # bounded SECONDS COMMAND...
  local seconds=$1
  shift
  timeout --foreground -k "$grace" "$seconds" "$@"
}
ended_by_bound() { [ "$1" -eq 124 ] || [ "$1" -eq 137 ]; }

# Why the installed game's demo race of FRAMES frames, run with the player's folders of the check,
# did not show a race that ran; nothing when it did. The game must end with 0 within its bound and
# its last line say that it ran every frame and how far the race clock got: the countdown before
# the start takes seconds that the frames must pass.
demo_race_fault() {  # demo_race_fault GAME FRAMES [OPTIONS...]
  local game=$1 frames=$2 out status=0 line pattern
  shift 2
  out=$(bounded "$race_bound" env -u XDG_RUNTIME_DIR XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$game" --demo-race "$frames" "$@" 2>"$work/race.log") || status=$?
  printf '%s\n' "$out" >"$work/race.out"
  if ended_by_bound "$status"; then
    echo "it did not end within $race_bound s"
    return
  fi
  [ "$status" -eq 0 ] || { echo "it ended with $status: $(cat "$work/race.log")"; return; }
  line=$(grep '^skyvolta3: demo race: ' <<<"$out" | tail -n 1) || true
  [ -n "$line" ] || { echo "it did not say how far the race got: $out"; return; }
  pattern="^skyvolta3: demo race: $frames frames, race time ([0-9]+)\.([0-9]{3}) s, laps [0-9]+/[0-9]+$"
  [[ $line =~ $pattern ]] || { echo "it did not race its $frames frames: $line"; return; }
  ((10#${BASH_REMATCH[1]}${BASH_REMATCH[2]} > 0)) || echo "its race did not start: $line"
}

# The bounds and the judgement of the demo race, shown on stand-ins of the game (small shell
# programs) and of a build: a stopped game, games that did not race, and a check that outlives
# its own time-out each fail it, within their bounds.
self_check() {
  local standin=$work/standin start fault expected body status
  mkdir "$work/data" "$work/config" "$work/tmp"
  stand_in() {
    printf '#!/bin/sh\n%s\n' "$1" >"$standin"
    chmod +x "$standin"
  }
  # Stopped as its race starts, the game ignores TERM: KILL ends it, a grace after the bound.
  stand_in "echo \$\$ >'$work/standin.pid'; kill -STOP \$\$"
  start=$SECONDS
  fault=$(race_bound=2 grace=1 demo_race_fault "$standin" 900)
  [[ $fault == "it did not end within 2 s" ]] || fail "self-check: a stopped game gave '$fault'"
  ((SECONDS - start <= 8)) || fail "self-check: a stopped game held the check $((SECONDS - start)) s"
  ! running "$(cat "$work/standin.pid")" || fail "self-check: the stopped game was left running"
  echo "check-install: self-check: a stopped game fails the demo race's check in $((SECONDS - start)) s"
  # What a game says of its race against what the check makes of it.
  while IFS='|' read -r body expected; do
    stand_in "$body"
    fault=$(demo_race_fault "$standin" 900)
    # A race that ran gives no fault at all; the others start with theirs.
    if [ -z "$expected" ]; then [ -z "$fault" ]; else [[ $fault == "$expected"* ]]; fi ||
      fail "self-check: '$body' gave '$fault', not '$expected'"
  done <<'CASES'
exit 0|it did not say how far the race got
echo 'skyvolta3: demo race: 900 frames, no race'|it did not race its 900 frames
echo 'skyvolta3: demo race: 899 frames, race time 4.000 s, laps 0/3'|it did not race its 900 frames
echo 'skyvolta3: demo race: 900 frames, race time 0.000 s, laps 0/3'|its race did not start
echo 'skyvolta3: demo race: 900 frames, race time 1.000 s, laps 0/3'; exit 1|it ended with 1
echo 'skyvolta3: demo race: 900 frames, race time 0.001 s, laps 0/3'|
CASES
  echo "check-install: self-check: a demo race that did not run, or did not say so, fails the check"
  # A build whose install stops: the check's own time-out ends the whole check, and its cleanup
  # removes its folder.
  mkdir "$work/build"
  echo 'execute_process(COMMAND sh -c "kill -STOP $PPID")' >"$work/build/cmake_install.cmake"
  start=$SECONDS
  status=0
  env -u SV_CHECK_INSTALL_BOUNDED SV_CHECK_INSTALL_LIMIT=3 SV_CHECK_INSTALL_GRACE=1 TMPDIR="$work/tmp" \
    "$script" "$work/build" 2>"$work/outer.log" || status=$?
  [ "$status" -eq 124 ] || fail "self-check: a stopped install ended the check with $status: $(cat "$work/outer.log")"
  grep -q "did not end within 3 s" "$work/outer.log" || fail "self-check: the time-out was not said: $(cat "$work/outer.log")"
  ((SECONDS - start <= 10)) || fail "self-check: a stopped install held the check $((SECONDS - start)) s"
  [ -z "$(ls -A "$work/tmp")" ] || fail "self-check: the check ended by its time-out left $(ls "$work/tmp")"
  echo "check-install: self-check: a check that outlives its time-out ends in $((SECONDS - start)) s"
}
if [ "${1:-}" = --self-check ]; then
  self_check
  exit 0
fi
build=$(cd "${1:?usage: check-install.sh BUILD_FOLDER | --self-check}" && pwd)
# Installed as a player's account installs, under a desktop account's umask (002), the prefix given
# relative to the folder the install runs in: every folder 0755, every file 0644 but the program's
# 0755, the menu entry's program by its absolute path, and no lintian override (the package's alone).
prefix=$(cd "$work" && pwd -P)/prefix
(umask 002 && cd "$work" && bounded 300 cmake --install "$build" --prefix prefix >/dev/null) || fail "the install failed"
modes=$(cd "$prefix" && find . \( \( -type d ! -perm 755 \) -o \( -type f ! -path ./games/skyvolta3 ! -perm 644 \) -o \
  \( -path ./games/skyvolta3 ! -perm 755 \) \) -printf '%m %p\n')
[ -z "$modes" ] || fail "the install's modes are not 0755 for folders and the program, 0644 for files: $modes"
grep -qx "Exec=$prefix/games/skyvolta3" "$prefix/share/applications/skyvolta3.desktop" ||
  fail "the desktop entry does not start $prefix/games/skyvolta3: $(grep Exec= "$prefix/share/applications/skyvolta3.desktop")"
[ ! -e "$prefix/share/lintian" ] || fail "the install holds lintian's override, which is the package's alone"
for file in games/skyvolta3 share/games/skyvolta3/BIGFILES/DATA.BFZ share/games/skyvolta3/BIGFILES/LOC.BFZ \
  share/games/skyvolta3/config.ini share/applications/skyvolta3.desktop share/icons/hicolor/scalable/apps/skyvolta3.svg; do
  [ -f "$prefix/$file" ] || fail "the install lacks $file"
done
bounded 60 desktop-file-validate "$prefix/share/applications/skyvolta3.desktop" || fail "the desktop entry is not valid"
# Read-only as a packaged program's folders are; CI may run as root, whom that does not stop, so
# every file's size, time and mode are compared after the run too.
chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(listing)

game=$prefix/games/skyvolta3
mkdir "$work/elsewhere" "$work/data" "$work/config"
cd "$work/elsewhere"
bounded 60 "$game" --help | grep -q -- '--data DIR' || fail "--help does not say how to give the data folder"
version=$(bounded 60 "$game" --version) || fail "--version failed"
[[ $version =~ ^skyvolta3\ [0-9]+\.[0-9]+\.[0-9]+(~git[0-9]{14}\.[0-9a-f]+)?$ ]] || fail "--version printed '$version'"
expect_refusal() {  # expect_refusal CODE MESSAGE ARGS...: a non-zero code, one message, no output
  local code=$1 message=$2 out status=0
  shift 2
  out=$(bounded 60 "$game" "$@" 2>"$work/stderr") || status=$?
  [ "$status" -eq "$code" ] || fail "'skyvolta3 $*' ended with $status, not $code"
  [ -z "$out" ] || fail "'skyvolta3 $*' wrote to standard output: $out"
  grep -qF -- "$message" "$work/stderr" || fail "'skyvolta3 $*' did not say \"$message\": $(cat "$work/stderr")"
}
expect_refusal 2 "unknown option '--bogus'" --bogus
expect_refusal 1 "the data folder '$work/missing' cannot be read" --data "$work/missing"

# The race starts after its countdown, some seconds after the game's. Drawn unseen, the game runs
# as many frames a second as the machine allows, so that on a fast one 900 frames end before the
# start: the player's display settings cap them at 60 a second, which makes 900 frames 15 s.
mkdir -p "$work/config/skyvolta3"
echo "FrameCap 60" >"$work/config/skyvolta3/config.ini"
fault=$(demo_race_fault "$game" 900)
[ -z "$fault" ] || fail "the demo race did not run: $fault"
race=$(tail -n 1 "$work/race.out")
[ -d "$work/data/skyvolta3/SAVE" ] || fail "the player's save folder was not made in XDG_DATA_HOME"
# The same judgement fails a game given no data.
mkdir "$work/empty"
fault=$(demo_race_fault "$game" 900 --data "$work/empty")
[ -n "$fault" ] || fail "the demo race passed on an empty data folder: $(cat "$work/race.out")"
echo "check-install: on an empty data folder, the demo race fails as it should: ${fault%%$'\n'*}"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the game wrote into the folder it was started from"
[ "$(listing)" = "$before" ] || fail "the game changed the install: $(diff <(echo "$before") <(listing))"

# The player's first profile, made by the installed game through its menus on a real X server
# with keys typed from outside, as a player makes it: Escape skips the intro, Enter on PLAY opens
# the profile screen while no player is chosen, Enter on NEW PROFILE starts the typing of its name
# and Enter again keeps it, none here, which saves the profile as "PILOT 1". A key lost in a long
# frame (the menus read which keys are down once a frame) is typed again: Escape drops a name being
# typed, or goes back to the main menu, where it asks whether to quit with NO first, which Enter
# answers; each Enter goes one step further until the profile is on disk. A key is held 0.1 s,
# past a frame but short of the menus' 0.2 s repeat; the script waits on what the game writes,
# never on fixed times alone, and the bounds are wide for a loaded machine.
# Only clients with the server's cookie reach it (its authority file: one MIT-MAGIC-COOKIE-1 of
# random bytes for any display), not any local account, which could read its pictures and type.
(umask 077 && { printf '\377\377\0\0\0\0\0\022MIT-MAGIC-COOKIE-1\0\020' && head -c 16 /dev/urandom; } >"$work/xauthority")
export XAUTHORITY=$work/xauthority
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$XAUTHORITY" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
deadline=$((SECONDS + 60))
until [ -s "$work/display" ]; do
  ((SECONDS < deadline)) || fail "the X server did not start within 60 s: $(cat "$work/xvfb.log")"
  sleep 0.1
done
export DISPLAY=:$(head -n 1 "$work/display")
env -u XDG_RUNTIME_DIR XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=x11 \
  ALSOFT_DRIVERS=null "$game" >"$work/game.log" 2>&1 &
player=$!
pids+=("$player")
windows=$(bounded 120 xdotool search --sync --onlyvisible --pid "$player") ||
  fail "the game's window did not show: $(cat "$work/game.log")"
bounded 30 xdotool windowfocus "${windows%%$'\n'*}"
profile=$work/data/skyvolta3/SAVE/1.sav
deadline=$((SECONDS + 180))
until [ -f "$profile" ]; do
  ((SECONDS < deadline)) || fail "no profile was saved within 180 s: $(ls -R "$work/data")"
  running "$player" || fail "the game ended before a profile was saved: $(cat "$work/game.log")"
  for key in Escape Return Return Return; do
    [ -f "$profile" ] && break
    bounded 30 xdotool keydown "$key" sleep 0.1 keyup "$key"
    for _ in 1 2 3 4 5 6 7 8 9 10; do [ -f "$profile" ] && break; sleep 0.1; done
  done
done
grep -qa "PILOT 1" "$profile" || fail "the saved profile is not the new player's"
# Ended as the desktop ends a program, which the game takes as its window closing.
end_process "$player" 60
forget "$player"
[ "$ended_status" -eq 0 ] || fail "the game did not end cleanly after the profile was made (status $ended_status)"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the game wrote into the folder it was started from"
[ "$(listing)" = "$before" ] || fail "the game changed the install: $(diff <(echo "$before") <(listing))"
echo "check-install: the installed game ran the demo race ($race) and made a profile; its files: $(cd "$work/data" && find . -mindepth 1 | tr '\n' ' ')"
