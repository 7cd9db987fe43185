// Switching between the 800 by 600 window and full screen.
#pragma once

#include <SDL.h>

#include <ostream>

#include "app/display_state.hpp"
#include "platform/presenting.hpp"

namespace murk {

// Flips the mode, takes the surface of the new size (the old one is gone),
// recomputes the metrics and reports the switch. Throws PlatformError when the
// mode is refused. In a browser, which answers later, this only asks: the
// answer comes through fullscreen_answered, and a refusal is no failure.
void toggle_fullscreen(SDL_Window* window, Presenter& presenter, DisplayState& display,
                       std::ostream& out);

// Called once a frame, in the event drain: whether the mode changed since the
// last call without an answer from toggle_fullscreen (a browser's answer to
// it, or its own way out of full screen). If so, the window has the new size
// and `display.is_fullscreen` the new mode; the caller takes the new surface
// and reports the mode.
bool fullscreen_answered(SDL_Window* window, DisplayState& display);

}  // namespace murk
