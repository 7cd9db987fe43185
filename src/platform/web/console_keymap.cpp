#include "platform/console_keymap.hpp"

namespace murk {

// A page has no text console: keys come from the browser's key events.
std::unique_ptr<ConsoleKeymap> ConsoleKeymap::open() {
  return nullptr;
}

ConsoleKeymap::~ConsoleKeymap() = default;

void ConsoleKeymap::read() {}

SDL_Keycode ConsoleKeymap::operator()(SDL_Scancode key) const {
  return typed_[key];
}

}  // namespace murk
