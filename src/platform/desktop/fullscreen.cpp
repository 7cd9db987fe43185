#include "platform/fullscreen.hpp"

#include <string>

#include "app/platform_error.hpp"
#include "platform/sdl_error.hpp"

namespace murk {

namespace {

// How long a switch may take to be answered before the game goes on with
// whatever size the window has then.
constexpr Uint64 SWITCH_LIMIT_MS = 1000;

bool size_changed_since_asked() {
  SDL_Event events[32];
  const int count = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; ++i) {
    if (events[i].window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      return true;
    }
  }
  return false;
}

// On X11 SDL 2 gives the window its new size before the switch returns.
// SDL 3 (under sdl2-compat) waits a tenth of a second for the window manager
// and then goes on without it: under XWayland the window was still 800 by
// 600 when the switch returned, and 1024 by 768 a moment later. So the game
// waits, within a limit, for the size the switch asks for or for any other
// that the window manager gives instead (a tiling one keeps its own); the
// events stay queued for the next frame's drain. On Wayland both wait for
// the compositor's answer themselves, and a compositor that keeps its own
// size (weston's kiosk shell) sends no new one: a wait there would only
// ever end at the limit.
void wait_for_switch(SDL_Window* window, bool fullscreen) {
  if (video_driver() != "x11") {
    return;
  }
  int wanted_width = WINDOWED_WIDTH;
  int wanted_height = WINDOWED_HEIGHT;
  SDL_Rect bounds;
  if (fullscreen && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) == 0) {
    wanted_width = bounds.w;
    wanted_height = bounds.h;
  }
  const Uint64 deadline = SDL_GetTicks64() + SWITCH_LIMIT_MS;
  for (;;) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if ((width == wanted_width && height == wanted_height) || size_changed_since_asked() ||
        SDL_GetTicks64() >= deadline) {
      return;
    }
    SDL_Delay(5);
    SDL_PumpEvents();
  }
}

}  // namespace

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
