// The system's choice of SDL's video drivers, made before SDL's video starts,
// and the one SDL took.
#pragma once

#include <SDL.h>

#include <string>

namespace murk {

// Tells SDL which video drivers to try, and what they read once at start:
// call it before SDL_Init.
void choose_video_drivers();

// The video driver in use ("none" before SDL's video starts): for our own
// words in a failure's line, and for the Linux code that differs by driver.
inline std::string video_driver() {
  const char* name = SDL_GetCurrentVideoDriver();
  return name != nullptr ? name : "none";
}

}  // namespace murk
