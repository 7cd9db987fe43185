// Where each frame is drawn and how it reaches the screen, by video driver.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/linux/drm_buffers.hpp"
#include "platform/linux/wayland_buffers.hpp"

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

  // The surface the next frame is drawn into, at the window's size in
  // pixels; `resized` says that size changed since the last call. Throws
  // PlatformError when there is none.
  SDL_Surface* frame_surface(bool resized);
  // Shows the frame drawn into the last surface handed out.
  void present();

 private:
  SDL_Window* window_;
  // Both null where SDL's own window surface is used.
  std::unique_ptr<WaylandBuffers> wayland_;
  std::unique_ptr<DrmBuffers> drm_;
  SDL_Surface* window_surface_ = nullptr;
};

}  // namespace murk
