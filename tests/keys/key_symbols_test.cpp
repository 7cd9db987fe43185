#include "platform/key_symbols.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace murk {
namespace {

// The keys of a keyboard's three letter rows, by their place on a US one.
constexpr std::array TOP = {SDL_SCANCODE_Q, SDL_SCANCODE_W,           SDL_SCANCODE_E,
                            SDL_SCANCODE_R, SDL_SCANCODE_T,           SDL_SCANCODE_Y,
                            SDL_SCANCODE_U, SDL_SCANCODE_I,           SDL_SCANCODE_O,
                            SDL_SCANCODE_P, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET};
constexpr std::array HOME = {SDL_SCANCODE_A,         SDL_SCANCODE_S,         SDL_SCANCODE_D,
                             SDL_SCANCODE_F,         SDL_SCANCODE_G,         SDL_SCANCODE_H,
                             SDL_SCANCODE_J,         SDL_SCANCODE_K,         SDL_SCANCODE_L,
                             SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE};
constexpr std::array BOTTOM = {
    SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C,     SDL_SCANCODE_V,      SDL_SCANCODE_B,
    SDL_SCANCODE_N, SDL_SCANCODE_M, SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH};

// A layout as SDL reports it: what each letter row types, unshifted; SDL's
// keycode of a character is its code point.
struct Layout {
  const char* name;
  std::u32string top, home, bottom;
};

const Layout US{"US", U"qwertyuiop[]", U"asdfghjkl;'", U"zxcvbnm,./"};
const Layout AZERTY{"AZERTY", U"azertyuiop^$", U"qsdfghjklmù", U"wxcvbn,;:!"};
const Layout DVORAK{"Dvorak", U"',.pyfgcrl/=", U"aoeuidhtns-", U";qjkxbmwvz"};
const Layout RUSSIAN{"Russian", U"йцукенгшщзхъ", U"фывапролджэ", U"ячсмитьбю."};
const Layout GREEK{"Greek", U";ςερτυθιοπ[]", U"ασδφγηξκλ΄'", U"ζχψωβνμ,./"};

std::map<SDL_Scancode, SDL_Keycode> table(const Layout& layout) {
  std::map<SDL_Scancode, SDL_Keycode> keys{{SDL_SCANCODE_SPACE, SDLK_SPACE}};
  const auto row = [&](const auto& places, const std::u32string& typed) {
    ASSERT_EQ(places.size(), typed.size()) << layout.name;
    for (std::size_t i = 0; i < places.size(); ++i) {
      keys[places[i]] = static_cast<SDL_Keycode>(typed[i]);
    }
  };
  row(TOP, layout.top);
  row(HOME, layout.home);
  row(BOTTOM, layout.bottom);
  return keys;
}

Keymap keymap_of(const std::map<SDL_Scancode, SDL_Keycode>& keys) {
  return [keys](SDL_Scancode key) {
    const auto found = keys.find(key);
    return found == keys.end() ? SDLK_UNKNOWN : found->second;
  };
}

// The letters the game reads, and the key each must come from.
struct Case {
  Layout layout;
  SDL_Scancode w, a, s, d, f;
};

const Case CASES[] = {
    {US, SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F},
    // By the letter typed, wherever it sits.
    {AZERTY, SDL_SCANCODE_Z, SDL_SCANCODE_Q, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F},
    {DVORAK, SDL_SCANCODE_COMMA, SDL_SCANCODE_A, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_H,
     SDL_SCANCODE_Y},
    // No Latin letters: by the US layout's letter at each place.
    {RUSSIAN, SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F},
    {GREEK, SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F},
};

TEST(KeySymbols, EachGameLetterComesFromOneKeyHeldOrPressed) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.layout.name);
    const auto keys = table(c.layout);
    const KeySymbols symbols(keymap_of(keys));
    const std::map<SDL_Keycode, SDL_Scancode> expected{
        {SDLK_w, c.w}, {SDLK_a, c.a}, {SDLK_s, c.s}, {SDLK_d, c.d}, {SDLK_f, c.f}};
    for (const auto& [letter, key] : expected) {
      EXPECT_EQ(symbols.key_for(letter), key) << "held " << static_cast<char>(letter);
    }
    // A key-down reads as a game letter from that key and from no other:
    // Dvorak's key at QWERTY's W types a comma, AZERTY's types z.
    for (const auto& [key, typed] : keys) {
      const SDL_Keycode read = symbols.symbol_of(key, typed);
      const auto letter = std::find_if(expected.begin(), expected.end(),
                                       [&](const auto& entry) { return entry.second == key; });
      if (letter != expected.end()) {
        EXPECT_EQ(read, letter->first) << SDL_GetScancodeName(key);
      } else {
        EXPECT_FALSE(expected.contains(read))
            << SDL_GetScancodeName(key) << " read as " << static_cast<char>(read);
      }
    }
    EXPECT_EQ(symbols.symbol_of(SDL_SCANCODE_SPACE, SDLK_SPACE), SDLK_SPACE);
  }
}

// SDL 3, and SDL 2 programs on it through sdl2-compat, hand out the US
// letters of a layout without Latin letters themselves, in the keymap and the
// key events alike or in the events alone: either way each letter is read
// once, from its place.
TEST(KeySymbols, LettersThatSdlMadeLatinAreNotMappedAgain) {
  auto latin = table(RUSSIAN);
  for (int key = SDL_SCANCODE_A; key <= SDL_SCANCODE_Z; ++key) {
    latin[static_cast<SDL_Scancode>(key)] = SDLK_a + (key - SDL_SCANCODE_A);
  }
  const KeySymbols made_latin(keymap_of(latin));
  const KeySymbols russian(keymap_of(table(RUSSIAN)));
  for (const KeySymbols& symbols : {made_latin, russian}) {
    EXPECT_EQ(symbols.key_for(SDLK_w), SDL_SCANCODE_W);
    EXPECT_EQ(symbols.key_for(SDLK_d), SDL_SCANCODE_D);
    EXPECT_EQ(symbols.symbol_of(SDL_SCANCODE_F, SDLK_f), SDLK_f);
    EXPECT_EQ(symbols.symbol_of(SDL_SCANCODE_W, SDLK_w), SDLK_w);
    // The keys beside the letters keep what they type.
    const auto zhe = static_cast<SDL_Keycode>(U'ж');
    EXPECT_EQ(symbols.symbol_of(SDL_SCANCODE_SEMICOLON, zhe), zhe);
  }
}

}  // namespace
}  // namespace murk
