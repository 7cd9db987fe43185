// The movement keys in a browser, from the letters of its key events. SDL's
// keyboard state is kept by the keys' places on a US keyboard there, whatever
// the player's layout: under AZERTY the key that types w sets the state of Z's
// place. Each key event does carry the letter its key types, so the keys held
// are those whose last key-down typed the letter.
#include <algorithm>
#include <array>

#include "platform/sdl_platform.hpp"

namespace murk {

namespace {

class TypedKeys {
 public:
  TypedKeys() { SDL_AddEventWatch(&TypedKeys::watch, this); }
  ~TypedKeys() { SDL_DelEventWatch(&TypedKeys::watch, this); }
  TypedKeys(const TypedKeys&) = delete;
  TypedKeys& operator=(const TypedKeys&) = delete;

  bool held(SDL_Keycode letter) const {
    return std::find(typed_.begin(), typed_.end(), letter) != typed_.end();
  }

 private:
  // Called as each event comes, before the frame drains it, as SDL's own
  // keyboard state is kept.
  static int SDLCALL watch(void* self, SDL_Event* event) {
    auto& typed = static_cast<TypedKeys*>(self)->typed_;
    if (event->type == SDL_KEYDOWN) {
      typed[event->key.keysym.scancode] = event->key.keysym.sym;
    } else if (event->type == SDL_KEYUP) {
      // By the key's place: the release that SDL sends for every key when
      // the page loses the focus names only the place.
      typed[event->key.keysym.scancode] = SDLK_UNKNOWN;
    } else if (event->type == SDL_WINDOWEVENT &&
               event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      // The page gets no key-up for a key let go while it is away.
      typed.fill(SDLK_UNKNOWN);
    }
    return 0;
  }

  std::array<SDL_Keycode, SDL_NUM_SCANCODES> typed_{};
};

}  // namespace

HeldKeys SdlPlatform::held_keys() const {
  // Made with the first frame, once SDL is up; it lives as long as the page.
  static TypedKeys typed;
  return {typed.held(SDLK_w), typed.held(SDLK_s), typed.held(SDLK_a), typed.held(SDLK_d)};
}

}  // namespace murk
