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

target_sources(murk_media PRIVATE
  src/platform/linux/drm_buffers.cpp
  src/platform/linux/wayland_buffers.cpp
)
# The sound output opens on a thread of its own, and reaches ALSA, when it is
# there, through dlopen.
find_package(Threads REQUIRED)
target_link_libraries(murk_media PUBLIC PkgConfig::FONTCONFIG PkgConfig::WAYLAND_CLIENT
  PkgConfig::DRM Threads::Threads ${CMAKE_DL_LIBS} X11::X11)
