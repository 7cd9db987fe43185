#include "platform/fullscreen.hpp"

#include <string>

#include "app/platform_error.hpp"
#include "platform/desktop/fullscreen_switch.hpp"
#include "platform/sdl_error.hpp"
#include "platform/video_drivers.hpp"

namespace murk {

void toggle_fullscreen(SDL_Window* window, Presenter& presenter, DisplayState& display,
                       std::ostream& out) {
  display.is_fullscreen = !display.is_fullscreen;
  SDL_ClearError();
  if (display.is_fullscreen) {
    // A borderless window at the desktop's size: no real mode change, so the
    // switch is quick and the desktop's resolution is left alone.
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      throw PlatformError("cannot switch to full screen: " +
                          sdl_error_or("the " + video_driver() + " video driver refused it"));
    }
  } else {
    if (SDL_SetWindowFullscreen(window, 0) != 0) {
      throw PlatformError("cannot leave full screen: " +
                          sdl_error_or("the " + video_driver() + " video driver refused it"));
    }
    // A compositor that sizes its windows itself (a tiling one, or weston's
    // kiosk shell) keeps its own size, and the frame is drawn at that. One
    // that keeps the window maximized (cage) would let SDL shrink it to the
    // size asked into the corner of its screen, and is not asked.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) == 0) {
      SDL_SetWindowSize(window, WINDOWED_WIDTH, WINDOWED_HEIGHT);
    }
  }
  wait_for_switch(window, display.is_fullscreen);
  // The size is read back from the surface made for it, whatever was asked.
  SDL_Surface* screen = presenter.frame_surface(true);
  set_display(display, screen, screen->w, screen->h);
  report_display_mode(display, out);
}

// The desktop answers a switch before toggle_fullscreen returns.
bool fullscreen_answered(SDL_Window*, DisplayState&) {
  return false;
}

}  // namespace murk
