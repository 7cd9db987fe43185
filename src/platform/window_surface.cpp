/*
 * Fetches a window's SDL surface and turns a null result into a PlatformError.
 */
#include "platform/presenting.hpp"

#include "app/platform_error.hpp"
#include "platform/sdl_error.hpp"
#include "platform/video_drivers.hpp"

namespace murk {

SDL_Surface* window_surface(SDL_Window* window) {
  // SDL keeps an old error until cleared; it could pass for this call's.
  SDL_ClearError();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    throw PlatformError("cannot get the window's surface: " +
                        sdl_error_or("the " + video_driver() + " video driver gave none"));
  }
  return surface;
}

}  // namespace murk
