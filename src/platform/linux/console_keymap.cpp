#include "platform/linux/console_keymap.hpp"

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <utility>

namespace murk {

namespace {

// The keys of the main block, by SDL's scancode and the kernel's keycode.
constexpr std::pair<SDL_Scancode, int> MAIN_BLOCK[] = {
    {SDL_SCANCODE_A, KEY_A},
    {SDL_SCANCODE_B, KEY_B},
    {SDL_SCANCODE_C, KEY_C},
    {SDL_SCANCODE_D, KEY_D},
    {SDL_SCANCODE_E, KEY_E},
    {SDL_SCANCODE_F, KEY_F},
    {SDL_SCANCODE_G, KEY_G},
    {SDL_SCANCODE_H, KEY_H},
    {SDL_SCANCODE_I, KEY_I},
    {SDL_SCANCODE_J, KEY_J},
    {SDL_SCANCODE_K, KEY_K},
    {SDL_SCANCODE_L, KEY_L},
    {SDL_SCANCODE_M, KEY_M},
    {SDL_SCANCODE_N, KEY_N},
    {SDL_SCANCODE_O, KEY_O},
    {SDL_SCANCODE_P, KEY_P},
    {SDL_SCANCODE_Q, KEY_Q},
    {SDL_SCANCODE_R, KEY_R},
    {SDL_SCANCODE_S, KEY_S},
    {SDL_SCANCODE_T, KEY_T},
    {SDL_SCANCODE_U, KEY_U},
    {SDL_SCANCODE_V, KEY_V},
    {SDL_SCANCODE_W, KEY_W},
    {SDL_SCANCODE_X, KEY_X},
    {SDL_SCANCODE_Y, KEY_Y},
    {SDL_SCANCODE_Z, KEY_Z},
    {SDL_SCANCODE_1, KEY_1},
    {SDL_SCANCODE_2, KEY_2},
    {SDL_SCANCODE_3, KEY_3},
    {SDL_SCANCODE_4, KEY_4},
    {SDL_SCANCODE_5, KEY_5},
    {SDL_SCANCODE_6, KEY_6},
    {SDL_SCANCODE_7, KEY_7},
    {SDL_SCANCODE_8, KEY_8},
    {SDL_SCANCODE_9, KEY_9},
    {SDL_SCANCODE_0, KEY_0},
    {SDL_SCANCODE_MINUS, KEY_MINUS},
    {SDL_SCANCODE_EQUALS, KEY_EQUAL},
    {SDL_SCANCODE_LEFTBRACKET, KEY_LEFTBRACE},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_RIGHTBRACE},
    {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH},
    {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, KEY_GRAVE},
    {SDL_SCANCODE_COMMA, KEY_COMMA},
    {SDL_SCANCODE_PERIOD, KEY_DOT},
    {SDL_SCANCODE_SLASH, KEY_SLASH},
    {SDL_SCANCODE_NONUSBACKSLASH, KEY_102ND},
    {SDL_SCANCODE_SPACE, KEY_SPACE},
};

// The kernel's mark on a keymap entry that holds a Unicode code point.
constexpr unsigned short UNICODE_ENTRY = 0xf000;

// Whether the descriptor is a virtual terminal's, whose keymap it can read.
bool is_console(int fd) {
  char type = 0;
  return ioctl(fd, KDGKBTYPE, &type) == 0 && (type == KB_101 || type == KB_84);
}

}  // namespace

SDL_Keycode console_symbol(unsigned short entry) {
  int character = -1;
  if (KTYP(entry) == KT_LATIN || KTYP(entry) == KT_LETTER) {
    character = KVAL(entry);
  } else if (entry >= UNICODE_ENTRY) {
    // A character given by its code point. The kernel hides these while SDL
    // has the keyboard (K_OFF), but loadkeys writes ASCII as the entries
    // above anyway.
    character = entry ^ UNICODE_ENTRY;
  }
  if (character < ' ' || character > '~') {
    return SDLK_UNKNOWN;
  }
  if (character >= 'A' && character <= 'Z') {
    return character - 'A' + 'a';
  }
  return character;
}

std::unique_ptr<ConsoleKeymap> ConsoleKeymap::open() {
  // The terminal the game was started from, else the one on screen.
  for (const char* path : {"/dev/tty", "/dev/tty0"}) {
    const int fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    if (is_console(fd)) {
      auto keymap = std::unique_ptr<ConsoleKeymap>(new ConsoleKeymap(fd));
      keymap->read();
      return keymap;
    }
    ::close(fd);
  }
  return nullptr;
}

ConsoleKeymap::ConsoleKeymap(int fd) : fd_(fd) {}

ConsoleKeymap::~ConsoleKeymap() {
  ::close(fd_);
}

void ConsoleKeymap::read() {
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
    typed_[key] = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(key));
  }
  for (const auto& [scancode, keycode] : MAIN_BLOCK) {
    kbentry entry{};
    entry.kb_table = K_NORMTAB;
    entry.kb_index = static_cast<unsigned char>(keycode);
    typed_[scancode] = ioctl(fd_, KDGKBENT, &entry) == 0 ? console_symbol(entry.kb_value)
                                                         : SDL_GetKeyFromScancode(scancode);
  }
}

SDL_Keycode ConsoleKeymap::operator()(SDL_Scancode key) const {
  return key >= 0 && key < SDL_NUM_SCANCODES ? typed_[key] : SDLK_UNKNOWN;
}

}  // namespace murk
