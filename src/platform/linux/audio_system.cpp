#include "platform/desktop/audio_system.hpp"

#include <dlfcn.h>

#include <string_view>

namespace murk {

namespace {

// ALSA's error hook as libasound declares it, written out here so that the
// game needs neither its headers nor a link to it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library SDL uses, whether SDL links it or loads it itself: both
// reach the one copy in the process. Kept loaded for good, so that the
// silence set on it lasts. Null where ALSA is not installed.
void* alsa_library() {
  static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  return library;
}

template <typename Function>
Function alsa_function(const char* name) {
  void* library = alsa_library();
  return library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

bool alsa_has_card() {
  using NextCard = int (*)(int*);
  const auto next = alsa_function<NextCard>("snd_card_next");
  int card = -1;
  return next != nullptr && next(&card) == 0 && card >= 0;
}

}  // namespace

// SDL 2's own order of its Linux audio drivers, which SDL 3 (under
// sdl2-compat) changed: it tries PipeWire's own driver before PulseAudio's.
// The game asks every SDL for this one, so that where the player names no
// driver it plays through the same one on each, and a server's loss and
// return look the same to it.
const char* const AUDIO_DRIVER_ORDER = "pulseaudio,alsa,sndio,jack,pipewire,dsp";

// Without a card or a server ALSA writes its own lines on standard error
// (eight on Debian 12) before SDL gives up; the game says it in one.
void silence_audio_library() {
  using SetHandler = int (*)(AlsaErrorHandler);
  if (const auto set = alsa_function<SetHandler>("snd_lib_error_set_handler")) {
    set(say_nothing);
  }
}

// SDL tries the sound servers' drivers first and falls back to ALSA, which
// reaches a card directly: with no card either, there is nothing to play
// through.
bool nothing_to_play_through(const char* driver) {
  return (driver == nullptr || std::string_view(driver) == "alsa") && !alsa_has_card();
}

}  // namespace murk
