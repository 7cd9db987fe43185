// SDL's window surface in a browser is copied into the canvas's 2D context,
// with no WebGL between: nothing to choose.
#include "platform/presenting.hpp"

namespace murk {

struct Presenter::SystemPart {};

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
