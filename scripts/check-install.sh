#!/usr/bin/env bash
# Checks the game as a player's machine gets it, from a build folder of the game (CI gives the
# play build): installed into a temporary prefix, which is then made read-only, the installed
# program answers --help, --version and its mistakes, and, started from another folder on SDL's
# offscreen driver with the player's folders (XDG_DATA_HOME, XDG_CONFIG_HOME) temporary too, runs
# the demo race for some frames and quits cleanly; then, on an X server of its own (Xvfb) with keys
# typed by xdotool, it makes a new profile through its menus. What it writes lands in the player's
# folder and nothing under the prefix changes. The build's Debian package has a check of its own
# (check-package.sh). Usage: check-install.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: check-install.sh BUILD_FOLDER}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/sv3-install-XXXXXX")
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait; chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() {
  echo "check-install: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in games/skyvolta3 share/games/skyvolta3/BIGFILES/DATA.BFZ share/games/skyvolta3/BIGFILES/LOC.BFZ \
  share/games/skyvolta3/config.ini share/applications/skyvolta3.desktop share/icons/hicolor/scalable/apps/skyvolta3.svg; do
  [ -f "$prefix/$file" ] || fail "the install lacks $file"
done
desktop-file-validate "$prefix/share/applications/skyvolta3.desktop" || fail "the desktop entry is not valid"
# Read-only as a packaged program's folders are; CI may run as root, whom that does not stop, so
# every file's size, time and mode are compared after the run too.
chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(listing)

game=$prefix/games/skyvolta3
mkdir "$work/elsewhere" "$work/data" "$work/config"
cd "$work/elsewhere"
"$game" --help | grep -q -- '--data DIR' || fail "--help does not say how to give the data folder"
version=$("$game" --version)
[[ $version =~ ^skyvolta3\ [0-9]+\.[0-9]+\.[0-9]+(\+git[0-9]+\.[0-9a-f]+)?$ ]] || fail "--version printed '$version'"
expect_refusal() {  # expect_refusal CODE MESSAGE ARGS...: a non-zero code, one message, no output
  local code=$1 message=$2 out status=0
  shift 2
  out=$("$game" "$@" 2>"$work/stderr") || status=$?
  [ "$status" -eq "$code" ] || fail "'skyvolta3 $*' ended with $status, not $code"
  [ -z "$out" ] || fail "'skyvolta3 $*' wrote to standard output: $out"
  grep -qF -- "$message" "$work/stderr" || fail "'skyvolta3 $*' did not say \"$message\": $(cat "$work/stderr")"
}
expect_refusal 2 "unknown option '--bogus'" --bogus
expect_refusal 1 "the data folder '$work/missing' cannot be read" --data "$work/missing"

env -u XDG_RUNTIME_DIR XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=offscreen \
  ALSOFT_DRIVERS=null timeout 300 "$game" --demo-race 150 || fail "the demo race did not end cleanly (status $?)"
[ -d "$work/data/skyvolta3/SAVE" ] || fail "the player's save folder was not made in XDG_DATA_HOME"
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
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
windows=$(timeout 120 xdotool search --sync --onlyvisible --pid "$player") ||
  fail "the game's window did not show: $(cat "$work/game.log")"
xdotool windowfocus "${windows%%$'\n'*}"
profile=$work/data/skyvolta3/SAVE/1.sav
deadline=$((SECONDS + 180))
until [ -f "$profile" ]; do
  ((SECONDS < deadline)) || fail "no profile was saved within 180 s: $(ls -R "$work/data")"
  # Until it is waited for, a game that ended stays as a zombie, which a signal would still find.
  read -r _ _ state _ <"/proc/$player/stat"
  [ "$state" != Z ] || fail "the game ended before a profile was saved: $(cat "$work/game.log")"
  for key in Escape Return Return Return; do
    [ -f "$profile" ] && break
    xdotool keydown "$key" sleep 0.1 keyup "$key"
    for _ in 1 2 3 4 5 6 7 8 9 10; do [ -f "$profile" ] && break; sleep 0.1; done
  done
done
grep -qa "PILOT 1" "$profile" || fail "the saved profile is not the new player's"
# Ended as the desktop ends a program, which the game takes as its window closing.
kill -TERM "$player"
(sleep 60 && kill -KILL "$player") 2>/dev/null &
watchdog=$!
status=0
wait "$player" || status=$?
kill "$watchdog" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "the game did not end cleanly after the profile was made (status $status)"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the game wrote into the folder it was started from"
[ "$(listing)" = "$before" ] || fail "the game changed the install: $(diff <(echo "$before") <(listing))"
echo "check-install: the installed game ran the demo race and made a profile; its files: $(cd "$work/data" && find . -mindepth 1 | tr '\n' ' ')"
