#include "platform/video_drivers.hpp"

#include <SDL.h>

#include <cstdlib>

namespace murk {

void choose_video_drivers() {
  // Only drivers that show a window: without them SDL would fall back to its
  // off-screen driver, and the game would run where nobody can see it. A
  // driver named in the environment still takes precedence. X11 comes first:
  // its presenting is the cheapest, and a Wayland desktop offers it through
  // XWayland.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,KMSDRM");
  // sdl2-compat has SDL 3 shrink a window by the desktop's scale and send
  // the picture at that size for the compositor to scale up: at scale 2 the
  // 800 by 600 window would be drawn at 400 by 300. SDL 2 draws it at its
  // own size in the desktop's units, and so does the game on either. The
  // variable, not a hint: sdl2-compat sets its hint in SDL_Init, over any
  // of ours, and the variable outweighs both; a player's own stays.
  setenv("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "0", 0);
}

}  // namespace murk
