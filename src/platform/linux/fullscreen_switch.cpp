#include "platform/desktop/fullscreen_switch.hpp"

#include "app/display_state.hpp"
#include "platform/video_drivers.hpp"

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

}  // namespace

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

}  // namespace murk
