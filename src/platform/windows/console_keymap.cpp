#include "platform/console_keymap.hpp"

namespace murk {

// SDL has no video driver for a text console on Windows: the game always
// runs in a window there, and reads keys as SDL names them.
std::unique_ptr<ConsoleKeymap> ConsoleKeymap::open() {
  return nullptr;
}

ConsoleKeymap::~ConsoleKeymap() = default;

void ConsoleKeymap::read() {}

SDL_Keycode ConsoleKeymap::operator()(SDL_Scancode key) const {
  return typed_[key];
}

}  // namespace murk
