// Which key the game reads as a letter in the current keyboard layout.
#pragma once

#include <SDL.h>

#include <functional>

namespace murk {

// What each key types in a keyboard layout, unshifted, by its scancode: SDL's
// SDL_GetKeyFromScancode, or a table in a test.
using Keymap = std::function<SDL_Keycode(SDL_Scancode)>;

// Keys are read by the letter they type, wherever it sits, so that W walks on
// an AZERTY or Dvorak keyboard as the player knows it. A layout whose letter
// keys mostly type no Latin letter (Russian, Greek) would leave the game with
// no key at all: there a letter key counts as the letter that the US layout
// has at its place, which is the Latin letter such keyboards carry on it too.
// The choice is made for the layout as a whole, never key by key: Dvorak's
// key at QWERTY's W types a comma, and must not walk.
class KeySymbols {
 public:
  explicit KeySymbols(Keymap keymap);

  // The key that the game reads as `letter` (SDLK_a to SDLK_z), or
  // SDL_SCANCODE_UNKNOWN when no key types it.
  SDL_Scancode key_for(SDL_Keycode letter) const;
  // What the game reads a key as: the symbol it typed, `typed`, or in a
  // layout without Latin letters the letter at its place.
  SDL_Keycode symbol_of(SDL_Scancode key, SDL_Keycode typed) const;

 private:
  Keymap keymap_;
  bool by_place_ = false;
};

}  // namespace murk
