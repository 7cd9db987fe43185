/*
 * Moves an SDL window between its fixed windowed size and the desktop's, and points the display at
 * the surface that results. The window changes first, then window_surface fetches the surface and
 * set_display derives the metrics from its size. A refusal by SDL surfaces as a PlatformError.
 */
#include "app/fullscreen.hpp"

#include <string>

#include "app/platform_error.hpp"
#include "app/sdl_error.hpp"
#include "world/diagnostic_lines.hpp"

namespace murk {

namespace {

std::string video_driver() {
  const char* name = SDL_GetCurrentVideoDriver();
  // SDL gives null while no video driver is set up, and a std::string must not be built from null.
  return name != nullptr ? name : "none";
}

}  // namespace

SDL_Surface* window_surface(SDL_Window* window) {
  // Clears older error text, so that the exception below cannot report an unrelated failure.
  SDL_ClearError();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    throw PlatformError("cannot get the window's surface: " +
                        sdl_error_or("the " + video_driver() + " video driver gave none"));
  }
  return surface;
}

void toggle_fullscreen(SDL_Window* window, DisplayState& display, std::ostream& out) {
  display.is_fullscreen = !display.is_fullscreen;
  if (display.is_fullscreen) {
    // A borderless window at the desktop's size: no real mode change, so the
    // switch is quick and the desktop's resolution is left alone.
    SDL_ClearError();
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      throw PlatformError("cannot switch to full screen: " +
                          sdl_error_or("the " + video_driver() + " video driver refused it"));
    }
    SDL_Surface* screen = window_surface(window);
    // The surface itself tells the desktop's size: at 1920 by 1080, HALF_HEIGHT becomes 540 and
    // SCALE 32.
    set_display(display, screen, screen->w, screen->h);
    write_line(out, "Screen mode: Fullscreen, Resolution: " + std::to_string(display.WIDTH) + "x" +
                        std::to_string(display.HEIGHT));
  } else {
    SDL_ClearError();
    if (SDL_SetWindowFullscreen(window, 0) != 0) {
      throw PlatformError("cannot leave full screen: " +
                          sdl_error_or("the " + video_driver() + " video driver refused it"));
    }
    // Resized before the surface is fetched, since a later resize would invalidate it.
    SDL_SetWindowSize(window, WINDOWED_WIDTH, WINDOWED_HEIGHT);
    set_display(display, window_surface(window), WINDOWED_WIDTH, WINDOWED_HEIGHT);
    write_line(out, "Screen mode: Windowed, Resolution: " + std::to_string(display.WIDTH) + "x" +
                        std::to_string(display.HEIGHT));
  }
}

}  // namespace murk
