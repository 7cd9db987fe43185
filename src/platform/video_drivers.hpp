// The system's choice of SDL's video drivers, made before SDL's video starts.
#pragma once

namespace murk {

// Tells SDL which video drivers to try, and what they read once at start:
// call it before SDL_Init.
void choose_video_drivers();

}  // namespace murk
