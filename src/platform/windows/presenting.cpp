#include "platform/presenting.hpp"

namespace murk {

struct Presenter::OwnBuffers {};

// SDL's Windows driver hands its window surface to GDI already, not to a
// texture drawn through Direct3D or OpenGL: nothing to choose.
void choose_presenting() {}

Presenter::Presenter(SDL_Window* window) : window_(window) {}

Presenter::~Presenter() = default;

SDL_Surface* Presenter::frame_surface(bool resized) {
  if (resized || window_surface_ == nullptr) {
    window_surface_ = window_surface(window_);
  }
  return window_surface_;
}

void Presenter::present() {
  SDL_UpdateWindowSurface(window_);
}

}  // namespace murk
