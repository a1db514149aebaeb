# The version of a build, SV_VERSION: the next release's number (project()) and, in a git checkout
# of the project, the date and time (UTC) of the commit built and its short hash, as in
# 1.0.1~git20261218041200.ee3c23b. Ordered by the commit's date, every later commit's package
# upgrades the one before it, from a shallow clone as from a whole one (a count of commits, as
# builds before this one had, counts one in a shallow clone, and no build of a commit can know
# another's); the tilde orders these builds below the release they lead to, and 1.0.1~ above the
# 1.0.0+git builds of the earlier scheme. Without a checkout of its own (a release's source
# archive, also one unpacked inside another repository) it is the release's number alone.
# SV_SOURCE_DATE (and its RFC 2822 form) is the commit's date, else the configure's: the package's
# changelog and the AppStream release carry it, so that a build of one commit says the same every
# time.
find_package(Git QUIET)
set(SV_VERSION ${PROJECT_VERSION})
string(TIMESTAMP SV_SOURCE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP SV_SOURCE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE sv_checkout OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH "${CMAKE_SOURCE_DIR}" sv_source)
  if(sv_checkout)
    file(REAL_PATH "${sv_checkout}" sv_checkout)
  endif()
  if(sv_checkout STREQUAL sv_source)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${GIT_EXECUTABLE} log -1
        --format=%h%n%cs%n%cD%n%cd --date=format-local:%Y%m%d%H%M%S --abbrev=7
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE sv_commit OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" sv_commit "${sv_commit}")
    list(GET sv_commit 0 sv_hash)
    list(GET sv_commit 1 SV_SOURCE_DATE)
    list(GET sv_commit 2 SV_SOURCE_DATE_RFC2822)
    list(GET sv_commit 3 sv_commit_time)
    set(SV_VERSION ${PROJECT_VERSION}~git${sv_commit_time}.${sv_hash})
    # A commit, a checkout or a rebase writes HEAD's log: the build configures again and takes the
    # new version.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE sv_head_log OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(EXISTS ${sv_head_log})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sv_head_log})
    endif()
  endif()
endif()
message(STATUS "Skyvolta 3 version ${SV_VERSION}")
