// An SDL surface that frees itself.
#pragma once

#include <SDL.h>

#include <memory>

namespace murk {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace murk
