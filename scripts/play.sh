#!/usr/bin/env bash
# Installs what is missing, builds the game without sanitizers in build/, packs the demo data
# into build/game/ and starts the game there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  echo "play.sh: there is no display to open the game's window on (run it in a desktop session, or under xvfb-run)" >&2
  exit 1
fi
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
build="$root/build/play"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_TESTS=OFF -DSV_BENCH=OFF \
  -DSV_GAME_DIR="$root/build/game"
cmake --build "$build" -j "${SV_JOBS:-$(nproc)}" --target skyvolta3
cd "$root/build/game"
exec ./skyvolta3
