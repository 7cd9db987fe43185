// Frames shown on the Linux console through dumb buffers of our own, page
// flipped on the card SDL opened, while SDL keeps the window, the events, the
// keyboard and the choice of display mode.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace murk {

class DrmBuffers {
 public:
  // Buffers for this window's card, or null where they cannot work: a window
  // of another video driver, no card descriptor from SDL, no connected screen.
  static std::unique_ptr<DrmBuffers> open(SDL_Window* window);
  ~DrmBuffers();
  DrmBuffers(const DrmBuffers&) = delete;
  DrmBuffers& operator=(const DrmBuffers&) = delete;

  // The surface the next frame is drawn into, at the window's size, which is
  // the size of the display mode SDL chose for it. Null when the card will not
  // show our buffers at that size: then SDL's own surface has to do.
  SDL_Surface* frame();
  // Copies the frame into a buffer the screen is not showing and flips to it
  // at the next vertical blank.
  void present();

  struct Card;
  struct Buffer;

 private:
  explicit DrmBuffers(std::unique_ptr<Card> card);
  bool resize(int width, int height);
  void release_buffers();
  void wait_for_flip();

  std::unique_ptr<Card> card_;
  std::unique_ptr<Buffer[]> buffers_;
  // The frame is drawn in ordinary memory and copied once into the card's:
  // a dumb buffer may be mapped write-combined, where the reads of drawing
  // (the blended wash, say) would crawl.
  SDL_Surface* canvas_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int shown_ = 0;  // the buffer on screen, or flipping to it
  bool mode_set_ = false;
  bool flip_pending_ = false;
  bool ever_shown_ = false;
  bool refused_ = false;
};

}  // namespace murk
