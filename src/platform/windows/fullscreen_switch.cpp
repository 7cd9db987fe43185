#include "platform/desktop/fullscreen_switch.hpp"

namespace murk {

// Windows sizes the window within SDL's switch itself: there is no window
// manager's answer to wait for.
void wait_for_switch(SDL_Window*, bool) {}

}  // namespace murk
