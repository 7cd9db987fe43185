#include "platform/window_identity.hpp"

#include "platform/icon_pixels.hpp"

namespace murk {

namespace {

void set_icon(SDL_Window* window) {
  // SDL copies the pixels; the surface only lends them.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(ICON_PIXELS), ICON_SIZE,
                                         ICON_SIZE, 32, ICON_SIZE * 4, SDL_PIXELFORMAT_RGBA32);
  // Without its icon the window is still the game's; the desktop has the
  // entry's.
  if (icon != nullptr) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
}

}  // namespace

void mark_window(SDL_Window* window) {
  set_icon(window);
  name_desktop_entry(window);
}

}  // namespace murk
