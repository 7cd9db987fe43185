# Run by `cmake --install`: writes the desktop entry with the full path of the
# installed executable. The menu starts the game by that path because games/
# under a prefix such as ~/.local is on nobody's PATH, and the prefix is only
# known now (cmake --install --prefix P; CPack installs with /usr). The entry is
# written straight into place, since one shared file in the build tree would
# race between installs that run at the same time.

set(exec "${CMAKE_INSTALL_PREFIX}/games/murkhollow")
# A path holding a character that the Exec key reserves is quoted, with " ` $
# and \ escaped inside the quotes.
if(exec MATCHES "[^A-Za-z0-9/._+-]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
# Then, as in any desktop entry string, each backslash is doubled, and so is
# each %, which would otherwise start a field code.
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")

file(READ "${CMAKE_CURRENT_LIST_DIR}/murkhollow.desktop.in" entry)
string(REPLACE "@MURK_EXEC@" "${exec}" entry "${entry}")

set(installed "${CMAKE_INSTALL_PREFIX}/share/applications/murkhollow.desktop")
set(target "$ENV{DESTDIR}${installed}")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")
file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Like CMake's own entries, the manifest's leaves DESTDIR out.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
