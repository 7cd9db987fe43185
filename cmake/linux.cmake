# The platform's Linux side: X11, Wayland and the console, fontconfig, ALSA.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Our own buffers on SDL's Wayland connection. SDL loads the same library
# itself, so the game depends on no more than SDL does.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
# Our own page flips on the card SDL's console driver opened; SDL loads the
# same library for it.
pkg_check_modules(DRM REQUIRED IMPORTED_TARGET libdrm)
# Only to name the window's desktop entry on X11; SDL's X11 driver needs the
# library anyway.
find_package(X11 REQUIRED)

# Every platform file Linux compiles beyond those of every system: its own,
# and those it shares with Windows as a desktop.
target_sources(murk_media PRIVATE
  src/platform/linux/audio_system.cpp
  src/platform/linux/console_keymap.cpp
  src/platform/linux/desktop_entry.cpp
  src/platform/linux/display_connection.cpp
  src/platform/linux/drm_buffers.cpp
  src/platform/linux/font.cpp
  src/platform/linux/fullscreen_switch.cpp
  src/platform/linux/keyboard_layout.cpp
  src/platform/linux/presenting.cpp
  src/platform/linux/process.cpp
  src/platform/linux/program_folder.cpp
  src/platform/linux/sleep.cpp
  src/platform/linux/time_line.cpp
  src/platform/linux/track_file.cpp
  src/platform/linux/video_drivers.cpp
  src/platform/linux/wayland_buffers.cpp
  src/platform/desktop/deadline_wait.cpp
  src/platform/desktop/frame_loop.cpp
  src/platform/desktop/fullscreen.cpp
  src/platform/desktop/held_keys.cpp
  src/platform/desktop/sound_output.cpp
  src/platform/desktop/stall_watch.cpp
  src/platform/desktop/wake_up_margin.cpp
)
# The sound output opens on a thread of its own, and reaches ALSA, when it is
# there, through dlopen.
find_package(Threads REQUIRED)
target_link_libraries(murk_media PUBLIC PkgConfig::FONTCONFIG PkgConfig::WAYLAND_CLIENT
  PkgConfig::DRM Threads::Threads ${CMAKE_DL_LIBS} X11::X11)
