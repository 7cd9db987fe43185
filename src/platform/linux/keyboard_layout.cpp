#include "platform/keyboard_layout.hpp"

#include <memory>
#include <utility>

#include "platform/linux/console_keymap.hpp"
#include "platform/video_drivers.hpp"

namespace murk {

namespace {

// No event tells of a loadkeys: the console's table is read this often.
constexpr Uint64 CONSOLE_KEYMAP_READ_MS = 1000;

}  // namespace

struct KeyboardLayout::SystemTable {
  std::unique_ptr<ConsoleKeymap> console;
  Uint64 read_at;
};

// On the console, through SDL's KMSDRM driver, the keys are the kernel's.
KeyboardLayout::KeyboardLayout() {
  if (video_driver() == "KMSDRM") {
    if (std::unique_ptr<ConsoleKeymap> console = ConsoleKeymap::open()) {
      table_ = std::make_unique<SystemTable>(SystemTable{std::move(console), SDL_GetTicks64()});
    }
  }
}

KeyboardLayout::~KeyboardLayout() = default;

void KeyboardLayout::refresh() {
  if (table_ != nullptr && SDL_GetTicks64() - table_->read_at >= CONSOLE_KEYMAP_READ_MS) {
    table_->console->read();
    table_->read_at = SDL_GetTicks64();
  }
}

KeySymbols KeyboardLayout::symbols() const {
  if (table_ != nullptr) {
    return KeySymbols([&keymap = *table_->console](SDL_Scancode key) { return keymap(key); });
  }
  return KeySymbols(SDL_GetKeyFromScancode);
}

SDL_Keycode KeyboardLayout::typed(const SDL_Keysym& key) const {
  return table_ != nullptr ? (*table_->console)(key.scancode) : key.sym;
}

}  // namespace murk
