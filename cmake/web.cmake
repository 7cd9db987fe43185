# The platform's web side: the game as murkhollow.js and murkhollow.wasm,
# with its files packed in murkhollow.data, for the page
# src/platform/web/index.html; tools/web-zip packs them.

# Every platform file the browser compiles beyond those of every system: its
# own, and those it shares with Windows, where SDL alone answers.
target_sources(murk_media PRIVATE
  src/platform/web/font.cpp
  src/platform/web/frame_loop.cpp
  src/platform/web/fullscreen.cpp
  src/platform/web/held_keys.cpp
  src/platform/web/presenting.cpp
  src/platform/web/process.cpp
  src/platform/web/program_folder.cpp
  src/platform/web/sound_output.cpp
  src/platform/web/time_line.cpp
  src/platform/web/track_file.cpp
  src/platform/web/video_drivers.cpp
  src/platform/sdl_only/display_connection.cpp
  src/platform/sdl_only/keyboard_layout.cpp
  src/platform/sdl_only/known_by_title_and_icon.cpp
  src/platform/sdl_only/track_file.cpp
)

# The files the game reads, in the folder program_folder() names, packed in
# the order the game lists them on the desktop: the page's file system lists
# a folder in the order its files were packed.
set(MURK_WEB_FONT /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf)
set(MURK_WEB_FILES ${CMAKE_SOURCE_DIR}/assets/creepy_music.mp3
  ${CMAKE_SOURCE_DIR}/assets/static_sound.mp3 ${MURK_WEB_FONT})
set(MURK_WEB_PRELOAD)
foreach(file IN LISTS MURK_WEB_FILES)
  get_filename_component(name ${file} NAME)
  list(APPEND MURK_WEB_PRELOAD "SHELL:--preload-file \"${file}@/murkhollow/${name}\"")
endforeach()

set_target_properties(murkhollow PROPERTIES SUFFIX .js LINK_DEPENDS "${MURK_WEB_FILES}")
target_link_options(murkhollow PRIVATE
  ${MURK_WEB_PRELOAD}
  # A page in a browser only: no Node.js or worker start-up code.
  -sENVIRONMENT=web
  # Full screen on a large screen needs a larger surface than the window's.
  -sALLOW_MEMORY_GROWTH=1)
add_custom_command(TARGET murkhollow POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSCRIPT=$<TARGET_FILE:murkhollow>
    -DDATA=$<TARGET_FILE_DIR:murkhollow>/murkhollow.data -P ${CMAKE_SOURCE_DIR}/cmake/stable_package_id.cmake
  VERBATIM)
