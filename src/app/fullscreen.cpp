#include "app/fullscreen.hpp"

#include <string>

#include "app/platform_error.hpp"
#include "world/diagnostic_lines.hpp"

namespace murk {

namespace {

SDL_Surface* window_surface(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    throw PlatformError(std::string("cannot get the window's surface: ") + SDL_GetError());
  }
  return surface;
}

}  // namespace

void toggle_fullscreen(SDL_Window* window, DisplayState& display, std::ostream& out) {
  display.is_fullscreen = !display.is_fullscreen;
  if (display.is_fullscreen) {
    // A borderless window at the desktop's size: no real mode change, so the
    // switch is quick and the desktop's resolution is left alone.
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      throw PlatformError(std::string("cannot switch to full screen: ") + SDL_GetError());
    }
    SDL_Surface* screen = window_surface(window);
    set_display(display, screen, screen->w, screen->h);
    write_line(out, "Screen mode: Fullscreen, Resolution: " + std::to_string(display.WIDTH) + "x" +
                        std::to_string(display.HEIGHT));
  } else {
    if (SDL_SetWindowFullscreen(window, 0) != 0) {
      throw PlatformError(std::string("cannot leave full screen: ") + SDL_GetError());
    }
    SDL_SetWindowSize(window, WINDOWED_WIDTH, WINDOWED_HEIGHT);
    set_display(display, window_surface(window), WINDOWED_WIDTH, WINDOWED_HEIGHT);
    write_line(out, "Screen mode: Windowed, Resolution: " + std::to_string(display.WIDTH) + "x" +
                        std::to_string(display.HEIGHT));
  }
}

}  // namespace murk
