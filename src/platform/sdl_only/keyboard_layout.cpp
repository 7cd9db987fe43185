// Where the game never runs on a text console (Windows, where SDL has no
// video driver for one, and a browser page), keys are read as SDL names them.
#include "platform/keyboard_layout.hpp"

namespace murk {

struct KeyboardLayout::SystemTable {};

KeyboardLayout::KeyboardLayout() = default;

KeyboardLayout::~KeyboardLayout() = default;

void KeyboardLayout::refresh() {}

KeySymbols KeyboardLayout::symbols() const {
  return KeySymbols(SDL_GetKeyFromScancode);
}

SDL_Keycode KeyboardLayout::typed(const SDL_Keysym& key) const {
  return key.sym;
}

}  // namespace murk
