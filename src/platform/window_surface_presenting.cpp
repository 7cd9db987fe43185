// Presenting where SDL's window surface reaches the screen without a detour,
// so there is nothing to choose: on Windows SDL hands it to GDI, not to a
// texture drawn through Direct3D or OpenGL, and in a browser it copies it
// into the canvas's 2D context, with no WebGL between.
#include "platform/presenting.hpp"

namespace murk {

struct Presenter::OwnBuffers {};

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
