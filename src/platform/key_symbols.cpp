#include "platform/key_symbols.hpp"

#include <utility>

namespace murk {

namespace {

constexpr int LETTERS = 26;

bool is_latin_letter(SDL_Keycode key) {
  return key >= SDLK_a && key <= SDLK_z;
}

bool is_letter_key(SDL_Scancode key) {
  return key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z;
}

}  // namespace

KeySymbols::KeySymbols(Keymap keymap) : keymap_(std::move(keymap)) {
  int latin = 0;
  for (int key = SDL_SCANCODE_A; key <= SDL_SCANCODE_Z; ++key) {
    if (is_latin_letter(keymap_(static_cast<SDL_Scancode>(key)))) {
      ++latin;
    }
  }
  // Dvorak's letter keys type 22 Latin letters, AZERTY's 25; a Russian or
  // Greek layout's none. SDL 3 hands out the US letters of such a layout
  // itself, in its key events and perhaps in its keymap: read by place or by
  // symbol, each key is then the same letter, never mapped twice.
  by_place_ = latin * 2 < LETTERS;
}

SDL_Scancode KeySymbols::key_for(SDL_Keycode letter) const {
  if (!is_latin_letter(letter)) {
    return SDL_SCANCODE_UNKNOWN;
  }
  if (by_place_) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - SDLK_a));
  }
  // From the lowest scancode up, as SDL_GetScancodeFromKey looks: a letter
  // that two keys type is read from the key that SDL would name. Letters
  // lie low, so the search is short.
  for (int code = SDL_SCANCODE_UNKNOWN + 1; code < SDL_NUM_SCANCODES; ++code) {
    const auto key = static_cast<SDL_Scancode>(code);
    if (keymap_(key) == letter) {
      return key;
    }
  }
  return SDL_SCANCODE_UNKNOWN;
}

SDL_Keycode KeySymbols::symbol_of(SDL_Scancode key, SDL_Keycode typed) const {
  if (by_place_ && is_letter_key(key)) {
    return SDLK_a + (key - SDL_SCANCODE_A);
  }
  return typed;
}

}  // namespace murk
