# Installs the desktop entry naming the program by its place under the install's prefix, which is
# known only as the install runs (cmake --install --prefix, or the package's /usr): a player's own
# install puts the program in ~/.local/games, which no command path holds, and the desktop's menu
# must still start it. Set before: sv_desktop_template, sv_applications_dir, sv_program.
set(sv_exec "${CMAKE_INSTALL_PREFIX}/${sv_program}")
# A path of anything but plain characters is quoted, its quote, backquote, dollar and backslash
# escaped inside the quotes, and then every backslash doubled as the entry's strings escape it;
# a percent sign is doubled, as the entry's field codes start with one.
if(NOT sv_exec MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" sv_exec "${sv_exec}")
  string(REPLACE "\\" "\\\\" sv_exec "${sv_exec}")
  set(sv_exec "\"${sv_exec}\"")
endif()
string(REPLACE "%" "%%" sv_exec "${sv_exec}")
set(sv_entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${sv_applications_dir}/skyvolta3.desktop")
message(STATUS "Installing: ${sv_entry}")
configure_file("${sv_desktop_template}" "${sv_entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${sv_entry}")
