#include "platform/desktop/audio_system.hpp"

namespace murk {

// SDL 2's own order on Windows.
const char* const AUDIO_DRIVER_ORDER = "wasapi,directsound,winmm";

// Windows' audio writes nothing on standard error.
void silence_audio_library() {}

// Windows has no sound server to be missing: SDL's own text says what failed.
bool nothing_to_play_through(const char*) {
  return false;
}

}  // namespace murk
