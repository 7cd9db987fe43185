// What each key types, as the system tells it: SDL's keymap, or, on the
// Linux console, where SDL reads every key by its place on a US keyboard
// whatever the layout, the kernel's own table.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/key_symbols.hpp"

namespace murk {

class KeyboardLayout {
 public:
  // Call it once the window is made, on the video driver it is made with.
  KeyboardLayout();
  ~KeyboardLayout();
  KeyboardLayout(const KeyboardLayout&) = delete;
  KeyboardLayout& operator=(const KeyboardLayout&) = delete;

  // Once a frame, before its events are read: a table of the system's own
  // that no event reports a change of is read again now and then.
  void refresh();
  // The layout's keys, as the game reads them, for this frame: read again in
  // every frame, a few look-ups in a table, since the player may switch
  // layouts mid-game.
  KeySymbols symbols() const;
  // What the key of a key event types, unshifted.
  SDL_Keycode typed(const SDL_Keysym& key) const;

 private:
  // The system's own table, where SDL's keymap does not tell what a key
  // types (on Linux, the console's); null where it does.
  struct SystemTable;
  std::unique_ptr<SystemTable> table_;
};

}  // namespace murk
