// The reason a platform call failed, for the one line that ends the program.
#pragma once

#include <SDL.h>

#include <string>

namespace murk {

// SDL's text for the last failure, or our own words when SDL gave none: some
// calls fail without setting an error (a window surface that the video driver
// cannot give, in SDL 2.26). Clear the error before the call, so that an older
// failure's text is never taken for this one's. SDL_mixer and SDL_ttf report
// through the same text.
inline std::string sdl_error_or(const std::string& own_words) {
  const char* text = SDL_GetError();
  return text != nullptr && *text != '\0' ? std::string(text) : own_words;
}

}  // namespace murk
