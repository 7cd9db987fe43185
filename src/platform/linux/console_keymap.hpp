// What each key types on the Linux console, where SDL's keyboard reads keys
// by their place on a US keyboard whatever the console's layout.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>

namespace murk {

// What one entry of the kernel's keymap types, as an SDL key: a printable
// ASCII character, letters in lower case; anything else (a dead key, a
// function, a character beyond ASCII) is SDLK_UNKNOWN.
SDL_Keycode console_symbol(unsigned short entry);

class ConsoleKeymap {
 public:
  // The keymap of the console the game runs on, which setupcon or loadkeys
  // set from the system's keyboard configuration; null where the game is on
  // no console it can ask.
  static std::unique_ptr<ConsoleKeymap> open();
  ~ConsoleKeymap();
  ConsoleKeymap(const ConsoleKeymap&) = delete;
  ConsoleKeymap& operator=(const ConsoleKeymap&) = delete;

  // Reads the kernel's table anew: a loadkeys may change it mid-game.
  void read();
  // What `key` types unshifted: the keys of the main block by the console's
  // table, the rest as SDL names them.
  SDL_Keycode operator()(SDL_Scancode key) const;

 private:
  explicit ConsoleKeymap(int fd);

  int fd_;
  // By scancode, read all at once: the game asks about a hundred keys a frame.
  std::array<SDL_Keycode, SDL_NUM_SCANCODES> typed_{};
};

}  // namespace murk
