#include "platform/linux/console_keymap.hpp"

#include <gtest/gtest.h>

#include <linux/keyboard.h>

namespace murk {
namespace {

// Entries of the kernel's keymap as loadkeys writes them, and what the game
// reads each as.
TEST(ConsoleKeymap, EntriesReadAsTheAsciiTheyType) {
  const struct {
    unsigned short entry;
    SDL_Keycode symbol;
  } cases[] = {
      {K(KT_LETTER, 'w'), SDLK_w},         // a letter, as CapsLock acts on it
      {K(KT_LATIN, 'z'), SDLK_z},          // a letter without CapsLock
      {K(KT_LETTER, 'W'), SDLK_w},         // read unshifted, as SDL names keys
      {K(KT_LATIN, ','), SDLK_COMMA},      // Dvorak's key at QWERTY's W
      {K(KT_LATIN, ' '), SDLK_SPACE},      // the fire key
      {0xf000 ^ 'a', SDLK_a},              // ASCII by its code point
      {K(KT_LETTER, 0xe9), SDLK_UNKNOWN},  // é in Latin-1: no Latin letter for the game
      {0xf000 ^ 0x0444, SDLK_UNKNOWN},     // Cyrillic ф by its code point
      {K(KT_LATIN, 0x7f), SDLK_UNKNOWN},   // delete
      {K(KT_DEAD, 0), SDLK_UNKNOWN},       // a dead grave accent
      {K(KT_FN, 0), SDLK_UNKNOWN},         // F1
      {K_HOLE, SDLK_UNKNOWN},              // no entry, or one hidden from SDL's K_OFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(console_symbol(c.entry), c.symbol) << std::hex << c.entry;
  }
}

}  // namespace
}  // namespace murk
