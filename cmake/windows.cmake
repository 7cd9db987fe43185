# The platform's Windows side, on the libraries tools/windows-libraries
# cross-built from Debian's sources.

# Every platform file Windows compiles beyond those of every system: its own,
# those it shares with Linux as a desktop, and those it shares with the
# browser, where SDL alone answers.
target_sources(murk_media PRIVATE
  src/platform/windows/audio_system.cpp
  src/platform/windows/font.cpp
  src/platform/windows/fullscreen_switch.cpp
  src/platform/windows/presenting.cpp
  src/platform/windows/process.cpp
  src/platform/windows/program_folder.cpp
  src/platform/windows/sleep.cpp
  src/platform/windows/time_line.cpp
  src/platform/windows/track_file.cpp
  src/platform/windows/video_drivers.cpp
  src/platform/desktop/deadline_wait.cpp
  src/platform/desktop/frame_loop.cpp
  src/platform/desktop/fullscreen.cpp
  src/platform/desktop/held_keys.cpp
  src/platform/desktop/sound_output.cpp
  src/platform/desktop/stall_watch.cpp
  src/platform/desktop/wake_up_margin.cpp
  src/platform/sdl_only/display_connection.cpp
  src/platform/sdl_only/keyboard_layout.cpp
  src/platform/sdl_only/known_by_title_and_icon.cpp
  src/platform/sdl_only/track_file.cpp
)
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
