# Where an install puts the program and the data it reads, as Debian lays out games: the program in
# games/, its data in share/games/skyvolta3. The player's own files go to share/skyvolta3 under the
# player's data home (~/.local/share by default), so that even an install into ~/.local, whose
# share/ is that data home, keeps the game's data and the player's files apart: removing one never
# removes the other, and the game never writes beside the data it reads.
# A distribution that keeps no games/ folder sets them (-DSV_INSTALL_GAMESDIR=bin), each relative
# to the prefix.
include(GNUInstallDirs)
set(SV_INSTALL_GAMESDIR games CACHE STRING "where the program installs, relative to the prefix")
set(SV_INSTALL_GAMEDATADIR ${CMAKE_INSTALL_DATADIR}/games/skyvolta3 CACHE STRING
  "where the game's data installs, relative to the prefix")
# The data folder as seen from the program's, which the installed game looks in (game/) and its
# manual page names.
file(RELATIVE_PATH SV_DATA_FROM_PROGRAM /${SV_INSTALL_GAMESDIR} /${SV_INSTALL_GAMEDATADIR})
