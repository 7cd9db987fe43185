#include "platform/video_drivers.hpp"

#include <SDL.h>

namespace murk {

// SDL's one Windows driver. Aware of each monitor's scale, so that Windows
// does not draw the window small and stretch it, blurred, on a screen at
// 150 %: the 800 by 600 window is drawn sharp in the screen's own pixels.
void choose_video_drivers() {
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
}

}  // namespace murk
