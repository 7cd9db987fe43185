// The movement keys on the desktop, from SDL's keyboard state.
#include "platform/sdl_platform.hpp"

namespace murk {

namespace {

bool is_held(const Uint8* state, const KeySymbols& symbols, SDL_Keycode letter) {
  return state[symbols.key_for(letter)] != 0;
}

}  // namespace

HeldKeys SdlPlatform::held_keys() const {
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  const KeySymbols symbols = key_symbols();
  return {is_held(state, symbols, SDLK_w), is_held(state, symbols, SDLK_s),
          is_held(state, symbols, SDLK_a), is_held(state, symbols, SDLK_d)};
}

}  // namespace murk
