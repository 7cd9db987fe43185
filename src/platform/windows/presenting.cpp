// SDL's Windows driver hands its window surface to GDI already, not to a
// texture drawn through Direct3D or OpenGL: nothing to choose.
#include "platform/presenting.hpp"

#include <SDL_syswm.h>
#include <windows.h>

namespace murk {

namespace {

// How long a full-screen window's wrong size must stand before it is put
// right, and how many times a switch's size is put right at most: a window
// manager that keeps a size of its own is left with it.
constexpr Uint64 SETTLED_MS = 250;
constexpr int MAX_CORRECTIONS = 3;

}  // namespace

// Under Wine a window manager answers the switch to full screen in steps,
// the first while the window is still a fixed 800 by 600, and Wine applies
// each answer to the window as it reads it. On a loaded machine it reads
// them late, one at a time, and the window and the window manager then
// hand the size back and forth until it stays at 800 by 600, still flagged
// full screen: the frames were drawn at that size in the corner of the
// screen for the rest of the game. Windows itself never does this; once the
// size has stood wrong for a moment, it is asked again.
struct Presenter::SystemPart {
  Uint64 size_since = 0;  // when the window last changed size
  int corrections = 0;    // since the window was last windowed
};

void choose_presenting() {}

Presenter::Presenter(SDL_Window* window)
    : window_(window), system_(std::make_unique<SystemPart>()) {}

Presenter::~Presenter() = default;

namespace {

// Asks once more for the whole display, where a full-screen window stands at
// another size. True when it asked.
bool ask_for_display_size(SDL_Window* window) {
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) !=
      SDL_WINDOW_FULLSCREEN_DESKTOP) {
    return false;
  }
  SDL_Rect bounds;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0 ||
      (width == bounds.w && height == bounds.h) || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
    return false;
  }
  SetWindowPos(info.info.win.window, nullptr, bounds.x, bounds.y, bounds.w, bounds.h,
               SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

}  // namespace

SDL_Surface* Presenter::frame_surface(bool resized) {
  const Uint64 now = SDL_GetTicks64();
  if (resized || window_surface_ == nullptr) {
    window_surface_ = window_surface(window_);
    system_->size_since = now;
  } else if (now - system_->size_since >= SETTLED_MS) {
    if (system_->corrections < MAX_CORRECTIONS && ask_for_display_size(window_)) {
      ++system_->corrections;
      system_->size_since = now;
    } else if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
      system_->corrections = 0;
    }
  }
  return window_surface_;
}

void Presenter::present() {
  SDL_UpdateWindowSurface(window_);
}

}  // namespace murk
