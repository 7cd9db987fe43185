# Building for the browser with Debian's emscripten, against the libraries
# tools/web-libraries built from Debian's sources, found in
# MURK_WEB_LIBRARIES, and nothing of emscripten's ports, which download.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The game catches C++ exceptions (a platform's failure at start-up says why
# and ends the game): WebAssembly's own exception handling, which the
# browsers have had since 2021, rather than emscripten's emulation of it in
# JavaScript, which routes calls through JavaScript and made 2.5 % more
# WebAssembly.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")

set(MURK_WEB_LIBRARIES "" CACHE PATH "The folder tools/web-libraries printed")
# Before emscripten's own folders, whose SDL2 package asks for its download.
list(PREPEND CMAKE_FIND_ROOT_PATH ${MURK_WEB_LIBRARIES})
# Found afresh in that folder on every configure: the libraries made anew for
# newer sources lie in a new folder, and one found before must not stand in.
foreach(package SDL2 SDL2_ttf SDL2_mixer freetype)
  unset(${package}_DIR CACHE)
endforeach()
