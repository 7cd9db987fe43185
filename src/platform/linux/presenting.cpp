#include "platform/presenting.hpp"

#include <cstring>
#include <string>

#include "app/platform_error.hpp"
#include "platform/linux/drm_buffers.hpp"
#include "platform/linux/wayland_buffers.hpp"

namespace murk {

namespace {

bool is_driver(const char* name) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, name) == 0;
}

// SDL 2.26's window surface on the console is a texture of its desktop
// OpenGL renderer by default, which showed a black screen on a virtual
// card; its OpenGL ES renderer, the console's own kind of OpenGL, shows the
// frame. Read when SDL first makes the surface, after our buffers failed.
void use_console_texture() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "opengles2");
}

}  // namespace

// Both null where SDL's own window surface is used.
struct Presenter::SystemPart {
  std::unique_ptr<WaylandBuffers> wayland;
  std::unique_ptr<DrmBuffers> drm;
};

// The frame is drawn in software; what differs is how each video driver hands
// it to the display. SDL's window surface, by default, is a texture drawn
// through OpenGL, which without a GPU means Mesa's software rasteriser:
// measured under Xvfb, that costs seven times the processor time of the whole
// game at 800 by 600 and drops a 3840 by 2160 screen to 11 frames per second.
// X11 takes the pixels straight into the server instead, through shared
// memory where it has it, once this hint (read when SDL first makes a window
// surface) says so. SDL 2.26 has no such path on Wayland or KMSDRM: with the
// hint at "0" it gives them no surface at all. Wayland gets our own buffers
// instead (see Presenter).
void choose_presenting() {
  if (is_driver("x11")) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // A Wayland compositor without xdg-decoration (weston, GNOME) has had SDL
  // load libdecor in SDL_Init, to draw the window's frame. One that offers
  // it SDL asks to draw the frame; where it answers that the program should
  // (cage, the kiosk compositor, unless started with -d), SDL 2.26 takes the
  // window down to put it up again through libdecor, but not while
  // SDL_ShowWindow is still under way: the window would never be mapped nor
  // get a key. Without libdecor from here on, SDL leaves such a window as it
  // is, without a frame, and cage gives it its whole screen, as it gives the
  // game through XWayland. A player's own variable still takes precedence.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
}

// On Wayland the frame goes into shared memory that the compositor reads
// itself, as X11's does: a few percent of a core where SDL's texture took a
// quarter of one. On the console it goes into dumb buffers that we page-flip
// on SDL's card: SDL's texture there goes through GBM and EGL, which without
// a GPU is Mesa's software rasteriser, and drew under 3 frames a second with
// both of a virtual machine's processors busy, where ours come at 60 with a
// part of one. SDL's window surface stays wherever that cannot work, and
// wherever a player has chosen how SDL presents it (its
// SDL_FRAMEBUFFER_ACCELERATION variable). SDL 2.26 still loads OpenGL for the
// Wayland window, drawn with or not: its driver flags every window for OpenGL
// that is not flagged for Vulkan, and a Vulkan window would load Vulkan's
// drivers instead. SDL 2.32 loads it only for a window that asks.
Presenter::Presenter(SDL_Window* window)
    : window_(window), system_(std::make_unique<SystemPart>()) {
  if (SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) != nullptr) {
    return;
  }
  if (is_driver("wayland")) {
    system_->wayland = WaylandBuffers::open(window);
  } else if (is_driver("KMSDRM")) {
    system_->drm = DrmBuffers::open(window);
    if (system_->drm == nullptr) {
      use_console_texture();
    }
  }
}

Presenter::~Presenter() = default;

SDL_Surface* Presenter::frame_surface(bool resized) {
  if (system_->wayland != nullptr) {
    if (SDL_Surface* surface = system_->wayland->frame()) {
      return surface;
    }
    // SDL 2.32 crashes making its own surface on a broken connection.
    if (system_->wayland->connection_lost()) {
      throw PlatformError("lost the connection to the Wayland display");
    }
    // Shared memory refused, say, for a larger size: never an end of the
    // game, SDL's own surface from here on.
    system_->wayland.reset();
    resized = true;
  }
  if (system_->drm != nullptr) {
    if (SDL_Surface* surface = system_->drm->frame()) {
      return surface;
    }
    system_->drm.reset();
    use_console_texture();
    resized = true;
  }
  if (resized || window_surface_ == nullptr) {
    window_surface_ = window_surface(window_);
  }
  return window_surface_;
}

void Presenter::present() {
  if (system_->wayland != nullptr) {
    system_->wayland->present();
  } else if (system_->drm != nullptr) {
    system_->drm->present();
  } else {
    SDL_UpdateWindowSurface(window_);
  }
}

}  // namespace murk
