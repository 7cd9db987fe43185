// Where the game never runs on a text console (Windows, where SDL has no
// video driver for one, and a browser page), keys are read as SDL names them.
#include "platform/console_keymap.hpp"

namespace murk {

std::unique_ptr<ConsoleKeymap> ConsoleKeymap::open() {
  return nullptr;
}

ConsoleKeymap::~ConsoleKeymap() = default;

void ConsoleKeymap::read() {}

SDL_Keycode ConsoleKeymap::operator()(SDL_Scancode key) const {
  return typed_[key];
}

}  // namespace murk
