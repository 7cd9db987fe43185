// The system's part of a switch between the window and full screen.
#pragma once

#include <SDL.h>

namespace murk {

// Returns once the window has the size that a switch to `fullscreen`, just
// asked of SDL, gives it, where SDL itself returns before the window manager
// has answered; at once where it does not.
void wait_for_switch(SDL_Window* window, bool fullscreen);

}  // namespace murk
