// Frames shown on a Wayland desktop through shared-memory buffers that we
// attach to the window's own wl_surface, while SDL keeps the window, its
// events, full screen and the decorations.
#pragma once

#include <SDL.h>

#include <memory>

namespace murk {

class WaylandBuffers {
 public:
  // Buffers for this window, or null where they cannot work: a window of
  // another video driver, no wl_surface to be had, no wl_shm.
  static std::unique_ptr<WaylandBuffers> open(SDL_Window* window);
  ~WaylandBuffers();
  WaylandBuffers(const WaylandBuffers&) = delete;
  WaylandBuffers& operator=(const WaylandBuffers&) = delete;

  // A free buffer at the window's size in pixels, as a surface to draw the
  // next frame into; the same one until it is presented. The buffers are made
  // anew when that size has changed. Null when no buffer can be had: shared
  // memory refused, or the connection broken.
  SDL_Surface* frame();
  // Attaches the frame's buffer, damages and commits the surface, together.
  void present();
  // Whether the connection to the compositor is broken: then no surface at
  // all is to be had, ours or SDL's.
  bool connection_lost() const;

  struct Connection;
  struct Buffer;

 private:
  WaylandBuffers(SDL_Window* window, std::unique_ptr<Connection> connection);
  bool resize(int width, int height);
  bool add_buffer();
  Buffer* free_buffer();

  SDL_Window* window_;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<Buffer[]> buffers_;
  int count_ = 0;
  int width_ = 0;
  int height_ = 0;
  Buffer* current_ = nullptr;
};

}  // namespace murk
