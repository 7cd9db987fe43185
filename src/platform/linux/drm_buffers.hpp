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
  // Flips to the frame's buffer at the next vertical blank.
  void present();

  struct Card;
  struct Buffer;

 private:
  DrmBuffers(std::unique_ptr<Card> card, bool shadow);
  bool resize(int width, int height);
  void release_buffers();
  void wait_for_flip();
  int free_buffer_index() const;

  std::unique_ptr<Card> card_;
  std::unique_ptr<Buffer[]> buffers_;
  // Where the card's driver prefers it, the frame is drawn in ordinary
  // memory and copied into the card's whole; else straight into the card's.
  bool shadow_ = false;
  SDL_Surface* canvas_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  // The buffers on screen and being flipped to, by index; -1 for none.
  enum { SHOWN, FLIPPING };
  int screen_[2] = {-1, -1};
  int drawn_ = 0;  // the buffer of the frame being drawn
  bool mode_set_ = false;
  bool ever_shown_ = false;
  bool refused_ = false;
};

}  // namespace murk
