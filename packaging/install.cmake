# Installs the game in the layout Debian uses for games: the executable in
# games/, its tracks in share/games/murkhollow (where program_folder() looks,
# relative to the executable), and the desktop entry, icon and AppStream
# metadata that put it into the desktop's menu and software centres.
#
# Both directories are fixed rather than GNUInstallDirs' choices: the program
# finds its tracks as ../share/games/murkhollow from its own folder.

set(MURK_INSTALL_BINDIR games)
set(MURK_INSTALL_DATADIR share/games/murkhollow)
set(MURK_APPSTREAM_ID io.github.murkhollow.Murkhollow)

install(TARGETS murkhollow RUNTIME DESTINATION ${MURK_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and the package) strips as
# Debian's dh_strip does: beyond the symbols, also the compiler's .comment
# and the .note section, which say nothing about the program that runs.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MURK_INSTALL_BINDIR}/murkhollow\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${MURK_TRACKS} DESTINATION ${MURK_INSTALL_DATADIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/murkhollow.svg
  DESTINATION share/icons/hicolor/scalable/apps)

# AppStream 1.0 (Debian 13) names the developer as <developer id><name>, and
# calls <developer_name> deprecated; AppStream 0.16 (Debian 12) knows only
# <developer_name>, and calls the newer element an unknown tag. No one file
# passes both validators with --strict, so the form is the one the system's
# own appstreamcli asks for; without appstreamcli, the older form, which
# every version still reads. `make package` installs appstream, so that a
# package's metadata never depends on what else happens to be installed.
find_program(MURK_APPSTREAMCLI appstreamcli)
set(MURK_APPSTREAM_VERSION 0)
if(MURK_APPSTREAMCLI)
  execute_process(COMMAND ${MURK_APPSTREAMCLI} --version OUTPUT_VARIABLE said ERROR_QUIET)
  if(said MATCHES "([0-9]+\\.[0-9]+(\\.[0-9]+)?)")
    set(MURK_APPSTREAM_VERSION ${CMAKE_MATCH_1})
  endif()
endif()
set(developer "The Murkhollow developers")
if(MURK_APPSTREAM_VERSION VERSION_GREATER_EQUAL 1.0)
  set(MURK_APPSTREAM_DEVELOPER
    "<developer id=\"io.github.murkhollow\">\n    <name>${developer}</name>\n  </developer>")
  # AppStream 1.0 also warns that the metadata names no homepage, which the
  # game does not have yet, and lintian reports that warning; the override
  # says so. Only the package carries it: see package.cmake.
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/murkhollow.lintian-overrides
    DESTINATION share/lintian/overrides RENAME murkhollow
    COMPONENT debian EXCLUDE_FROM_ALL)
else()
  set(MURK_APPSTREAM_DEVELOPER "<developer_name>${developer}</developer_name>")
endif()

# Every release in the changelog, newest first.
set(MURK_APPSTREAM_RELEASES "")
foreach(version date IN ZIP_LISTS MURK_RELEASE_VERSIONS MURK_RELEASE_DATES)
  string(APPEND MURK_APPSTREAM_RELEASES "\n    <release version=\"${version}\" date=\"${date}\"/>")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/${MURK_APPSTREAM_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/${MURK_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${MURK_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)

# The desktop entry names the executable by its full path, which is known only
# when installing: see install_desktop_entry.cmake.
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_desktop_entry.cmake)

# The manual page, the licence in Debian's machine-readable format and the
# changelog, as Debian ships them: the page and the changelog compressed
# without a name or time stamp (gzip -n), so that each build gives the same bytes.
find_program(MURK_GZIP gzip REQUIRED)

configure_file(${CMAKE_CURRENT_LIST_DIR}/murkhollow.6.in ${CMAKE_BINARY_DIR}/murkhollow.6 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/CHANGELOG ${CMAKE_BINARY_DIR}/changelog COPYONLY)
set(MURK_COMPRESSED_DOCS)
foreach(doc murkhollow.6 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${doc}.gz
    COMMAND ${MURK_GZIP} -9nkf ${doc}
    DEPENDS ${CMAKE_BINARY_DIR}/${doc}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
  list(APPEND MURK_COMPRESSED_DOCS ${CMAKE_BINARY_DIR}/${doc}.gz)
endforeach()
add_custom_target(murk_docs ALL DEPENDS ${MURK_COMPRESSED_DOCS})

# The copyright file takes the licence's holder and text from LICENSE, so that
# the two never disagree. Its text is a field's continuation: each line
# indented by one space, and an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n")
  message(FATAL_ERROR "LICENSE has no 'Copyright (c) YEAR HOLDER' line")
endif()
set(MURK_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${license}" "${CMAKE_MATCH_0}" start)
string(LENGTH "${CMAKE_MATCH_0}" length)
math(EXPR start "${start} + ${length}")
string(SUBSTRING "${license}" ${start} -1 text)
string(STRIP "${text}" text)
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " MURK_LICENSE_TEXT " ${text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

install(FILES ${CMAKE_BINARY_DIR}/murkhollow.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION share/doc/murkhollow)
