#!/usr/bin/env bash
# Installs what is missing, builds the game without sanitizers in build/, packs the demo data
# into build/game/ and starts the game there. With --configure it only configures build/play:
# the test command builds its optimised pass there (tests and benchmarks beside the game), so
# that what one of the two commands compiled the other does not compile again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
configure_only=false
[ "${1:-}" = --configure ] && configure_only=true
if ! $configure_only && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  echo "play.sh: there is no display to open the game's window on (run it in a desktop session, or under xvfb-run)" >&2
  exit 1
fi
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_DEPEND=1
build="$root/build/play"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_TESTS=ON -DSV_BENCH=ON -DSV_WERROR=ON \
  -DSV_LINE_TABLES=ON -DSV_GAME_DIR="$root/build/game" >/dev/null
$configure_only && exit 0
# The files that installing the build copies beside the program (icons, manual page) are made
# too, so that the README's install line works on this build as it stands.
cmake --build "$build" -j "${SV_JOBS:-$(nproc)}" --target skyvolta3 sv_install_files
cd "$root/build/game"
exec ./skyvolta3
