// Where each frame is drawn and how it reaches the screen, by video driver.
#pragma once

#include <SDL.h>

#include <memory>

namespace murk {

// Sets SDL up, before the window is made, for the way this video driver
// presents best.
void choose_presenting();

// The window's drawing surface, made anew after a change of size. Throws
// PlatformError when the video driver gives none.
SDL_Surface* window_surface(SDL_Window* window);

class Presenter {
 public:
  explicit Presenter(SDL_Window* window);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // The surface the next frame is drawn into, at the window's size in
  // pixels; `resized` says that size changed since the last call. Throws
  // PlatformError when there is none.
  SDL_Surface* frame_surface(bool resized);
  // Shows the frame drawn into the last surface handed out.
  void present();

 private:
  SDL_Window* window_;
  // The system's own part of presenting, where SDL's window surface alone
  // does not serve: on Linux our own Wayland and DRM buffers, on Windows a
  // full-screen size put right; null where there is none.
  struct SystemPart;
  std::unique_ptr<SystemPart> system_;
  SDL_Surface* window_surface_ = nullptr;
};

}  // namespace murk
