// Switching between the 800 by 600 window and full screen.
#pragma once

#include <SDL.h>

#include <ostream>

#include "app/display_state.hpp"
#include "platform/presenting.hpp"

namespace murk {

// Flips the mode, takes the surface of the new size (the old one is gone) and
// recomputes the metrics. Throws PlatformError when the mode is refused.
void toggle_fullscreen(SDL_Window* window, Presenter& presenter, DisplayState& display,
                       std::ostream& out);

}  // namespace murk
