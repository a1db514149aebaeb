#!/usr/bin/env bash
# Checks the Debian package of a build of the game (CI gives the play build) as a distribution
# would take it: made by CPack, it holds the installed game (the program in /usr/games, its data,
# desktop entry, icons, AppStream metadata, manual page, copyright and changelog), depends on the
# libraries the program links, carries the version the program reports, and lintian finds no error
# and no warning in it; its desktop entry passes desktop-file-validate and its AppStream metadata
# appstreamcli validate; every file in it is 0644 (the program 0755) and every folder 0755.
# Usage: check-package.sh [--shallow-clone] BUILD_FOLDER
# With --shallow-clone the package is made as a packager on a desktop account makes it: from a
# shallow clone (depth 1) of the commit that the build's source has checked out, under umask 002,
# configured as the play command configures (scripts/play.sh --configure in the clone). The clone
# compiles nothing: its program and packed data are the build's own, compiled from the same commit
# (the compiler cache cannot serve one checkout's units to another, whose sources they name by
# path); the clone gives everything else, from its version to its desktop entry, its install
# files and the modes its umask gives. The program must report the clone's version. (A change not
# yet committed is not in the clone.)
set -euo pipefail
usage="usage: check-package.sh [--shallow-clone] BUILD_FOLDER"
clone=false
[ "${1:-}" = --shallow-clone ] && { clone=true; shift; }
build=$(cd "${1:?$usage}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/sv3-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}

# Each tool is ended after a bound (TERM, then KILL): a check fails rather than hangs.
bound=${SV_CHECK_PACKAGE_BOUND:-600}
bounded() { timeout -k 10 "$bound" "$@"; }

if $clone; then
  game=$(sed -n 's/^SV_GAME_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
  source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$build/CMakeCache.txt")
  umask 002
  bounded git clone -q --depth 1 "file://$source" "$work/source" >"$work/clone.log" 2>&1 ||
    fail "the shallow clone of $source failed: $(cat "$work/clone.log")"
  build=$work/source/build/play
  { bounded "$work/source/scripts/play.sh" --configure && bounded cmake -DSV_GAME_DIR="$game" "$build"; } \
    >"$work/configure.log" 2>&1 || fail "the clone did not configure: $(cat "$work/configure.log")"
  bounded cmake --build "$build" --target sv_install_files >"$work/build.log" 2>&1 ||
    fail "the clone's install files were not made: $(tail -40 "$work/build.log")"
fi
bounded cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed or did not end within $bound s: $(cat "$work/cpack.log")"
debs=("$work/package/"skyvolta3_*_"$(dpkg --print-architecture)".deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package: ${debs[*]}"
deb=${debs[0]}
contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
modes=$(dpkg-deb -c "$deb" | awk '$1 != "drwxr-xr-x" && $1 != "-rw-r--r--" && !($1 == "-rwxr-xr-x" && $NF == "./usr/games/skyvolta3")')
[ -z "$modes" ] || fail "files or folders of the package have other modes than 0644, 0755 and the program's 0755: $modes"
for file in ./usr/games/skyvolta3 ./usr/share/games/skyvolta3/BIGFILES/DATA.BFZ \
  ./usr/share/games/skyvolta3/BIGFILES/LOC.BFZ ./usr/share/games/skyvolta3/config.ini \
  ./usr/share/applications/skyvolta3.desktop ./usr/share/icons/hicolor/scalable/apps/skyvolta3.svg \
  ./usr/share/man/man6/skyvolta3.6.gz ./usr/share/doc/skyvolta3/copyright ./usr/share/doc/skyvolta3/changelog.Debian.gz; do
  grep -qx -- "$file" <<<"$contents" || fail "the package lacks $file"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in the section games"
depends=$(dpkg-deb -f "$deb" Depends)
# The libraries the program links, as dpkg-shlibdeps found them.
for library in libc6 libstdc++6 libsdl2-2.0-0 libepoxy0 libopenal1 libbullet libavcodec liblua5.2-0 libpng16-16 zlib1g; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done

dpkg-deb -x "$deb" "$work/root"
root=$work/root/usr
# The package's version is the build's (the program's own, as its source gave it) in its first
# package revision.
version=$(dpkg-deb -f "$deb" Version)
program=$(bounded "$root/games/skyvolta3" --version)
[ "$version" = "${program#skyvolta3 }-1" ] || fail "the package's version $version is not that of '$program'"
for size in 48 64 128 256; do
  file -b "$root/share/icons/hicolor/${size}x$size/apps/skyvolta3.png" | grep -q "^PNG image data, $size x $size," ||
    fail "the ${size}x$size icon is not a PNG of that size"
done
bounded desktop-file-validate "$root/share/applications/skyvolta3.desktop" || fail "the desktop entry is not valid"
grep -qx "Exec=/usr/games/skyvolta3" "$root/share/applications/skyvolta3.desktop" ||
  fail "the desktop entry does not start /usr/games/skyvolta3"
metainfo=("$root/share/metainfo/"*.metainfo.xml)
[ "${#metainfo[@]}" -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "no single AppStream metadata file: ${metainfo[*]}"
bounded appstreamcli validate --no-net "${metainfo[0]}" || fail "appstreamcli does not accept ${metainfo[0]##*/}"

bounded lintian --allow-root --display-info --fail-on error,warning "$deb" || fail "lintian reports an error or a warning"
echo "check-package: ${deb##*/} ($version) passes lintian, desktop-file-validate and appstreamcli; it depends on: $depends"
