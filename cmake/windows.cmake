# The platform's Windows side, on the libraries tools/windows-libraries
# cross-built from Debian's sources.

# Shell32 and Ole32: the fonts folder; Winmm: the timer's fallback.
target_link_libraries(murk_media PUBLIC shell32 ole32 uuid winmm)

# A program of the GUI subsystem, so no console window opens with it, entered
# through SDL's WinMain. The GCC runtime, the C++ library and the thread
# library are linked in, so that the zip needs no MinGW DLL. The same bytes
# from every build: no time stamp in the headers, no symbols.
set_target_properties(murkhollow PROPERTIES WIN32_EXECUTABLE ON)
target_link_libraries(murkhollow PRIVATE SDL2::SDL2main)
target_link_options(murkhollow PRIVATE -static -Wl,--no-insert-timestamp -s)

# The icon Explorer and the task bar show, drawn from the desktop's at the
# sizes Windows asks for, and the version from the changelog.
find_program(MURK_ICOTOOL icotool REQUIRED)
set(MURK_ICO_PNGS)
foreach(size 16 32 48 256)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icon-${size}.png
    COMMAND ${MURK_RSVG_CONVERT} -w ${size} -h ${size} -o ${CMAKE_BINARY_DIR}/icon-${size}.png
      ${CMAKE_SOURCE_DIR}/packaging/murkhollow.svg
    DEPENDS packaging/murkhollow.svg VERBATIM)
  list(APPEND MURK_ICO_PNGS ${CMAKE_BINARY_DIR}/icon-${size}.png)
endforeach()
# The largest kept as PNG, as Windows takes it, a fifteenth of its bitmap.
list(POP_BACK MURK_ICO_PNGS MURK_ICO_LARGEST)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/murkhollow.ico
  COMMAND ${MURK_ICOTOOL} -c -o ${CMAKE_BINARY_DIR}/murkhollow.ico ${MURK_ICO_PNGS}
    -r ${MURK_ICO_LARGEST}
  DEPENDS ${MURK_ICO_PNGS} ${MURK_ICO_LARGEST} VERBATIM)
configure_file(packaging/windows/murkhollow.rc.in ${CMAKE_BINARY_DIR}/murkhollow.rc @ONLY)
enable_language(RC)
target_sources(murkhollow PRIVATE ${CMAKE_BINARY_DIR}/murkhollow.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/murkhollow.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/murkhollow.ico)
