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
install(FILES ${MURK_TRACKS} DESTINATION ${MURK_INSTALL_DATADIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/murkhollow.svg
  DESTINATION share/icons/hicolor/scalable/apps)

configure_file(${CMAKE_CURRENT_LIST_DIR}/${MURK_APPSTREAM_ID}.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/${MURK_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${MURK_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)

# The desktop entry names the executable by its full path, which is known only
# when installing: see install_desktop_entry.cmake.
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_desktop_entry.cmake)
