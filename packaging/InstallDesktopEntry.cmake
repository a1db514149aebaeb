# Installs the desktop entry naming the program by its place under the install's prefix, which is
# known only as the install runs (cmake --install --prefix, or the package's /usr): a player's own
# install puts the program in ~/.local/games, which no command path holds, and the desktop's menu
# must still start it. Set before: sv_desktop_template, sv_desktop_stage, sv_applications_dir,
# sv_program.
# A relative prefix (cmake --install --prefix games-here) is taken from the folder the install
# runs in, as the install's files are: the menu starts the program from elsewhere.
get_filename_component(sv_exec "${CMAKE_INSTALL_PREFIX}/${sv_program}" ABSOLUTE)
# A path of anything but plain characters is quoted, its quote, backquote, dollar and backslash
# escaped inside the quotes, and then every backslash doubled as the entry's strings escape it;
# a percent sign is doubled, as the entry's field codes start with one.
if(NOT sv_exec MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" sv_exec "${sv_exec}")
  string(REPLACE "\\" "\\\\" sv_exec "${sv_exec}")
  set(sv_exec "\"${sv_exec}\"")
endif()
string(REPLACE "%" "%%" sv_exec "${sv_exec}")
# Made beside the build's other install files, then installed as they are: 0644 whatever the
# template's mode (the checkout's umask's: 0664 under a desktop account's 002), in a folder made
# 0755 whatever the install's umask.
configure_file("${sv_desktop_template}" "${sv_desktop_stage}" @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# (file(INSTALL) puts DESTDIR in front of an absolute destination itself.)
file(INSTALL "${sv_desktop_stage}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${sv_applications_dir}"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
