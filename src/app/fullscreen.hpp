// Switching between the 800 by 600 window and full screen.
#pragma once

#include <SDL.h>

#include <ostream>

#include "app/display_state.hpp"

namespace murk {

// The window's drawing surface, made anew after a change of size. Throws
// PlatformError when the video driver gives none.
SDL_Surface* window_surface(SDL_Window* window);

// Flips the mode, fetches the new surface (the old one is gone) and
// recomputes the metrics. Throws PlatformError when the mode is refused.
void toggle_fullscreen(SDL_Window* window, DisplayState& display, std::ostream& out);

}  // namespace murk
