# Cross-compiling for 64-bit Windows with Debian's mingw-w64, its posix
# thread model (std::thread needs it). The libraries built by
# tools/windows-libraries are found in MURK_WINDOWS_LIBRARIES, and nothing of
# this machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MURK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MURK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MURK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${MURK_MINGW}-windres)
set(CMAKE_AR ${MURK_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MURK_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

set(MURK_WINDOWS_LIBRARIES "" CACHE PATH "The folder tools/windows-libraries printed")
set(CMAKE_FIND_ROOT_PATH /usr/${MURK_MINGW} ${MURK_WINDOWS_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Found afresh in that folder on every configure: the libraries made anew for
# newer sources lie in a new folder, and one found before must not stand in.
foreach(package SDL2 SDL2_ttf SDL2_mixer freetype)
  unset(${package}_DIR CACHE)
endforeach()
