// The sound output in a browser: SDL's Web Audio output, opened on the main
// thread. A page has no sound server to wait on or to lose, and a build
// without WebAssembly threads (which need headers that ordinary static
// hosting does not send) has no thread to open it on.
#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/sound_output.hpp"

namespace murk {

struct SoundOutput::Shared {
  bool open = false;
};

SoundOutput::SoundOutput(std::function<void()>) : shared_(std::make_shared<Shared>()) {}

SoundOutput::~SoundOutput() {
  close();
}

// Under the browsers' autoplay policy the page's sound stays suspended until
// the player first presses a key or clicks: SDL's output resumes it then by
// itself, and the track plays on from where the mixer stands.
std::optional<std::string> SoundOutput::open(std::chrono::seconds) {
  SDL_ClearError();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
      Mix_OpenAudio(SOUND_FREQUENCY, AUDIO_S16SYS, SOUND_CHANNELS, SOUND_BUFFER_SAMPLES) != 0) {
    const char* text = SDL_GetError();
    return text != nullptr && *text != '\0' ? text : "the browser gave no way to play sound";
  }
  shared_->open = true;
  return std::nullopt;
}

// SDL reports no output of a page lost: none of these is ever called for one.
void SoundOutput::reopen() {}

bool SoundOutput::lost_with(unsigned) {
  return false;
}

// Nor does it stall: before the first key or click the page's sound is held
// back on purpose, and the mixer asked for nothing.
bool SoundOutput::stalled() {
  return false;
}

bool SoundOutput::take_back() {
  return false;
}

void SoundOutput::close() {
  if (shared_->open) {
    Mix_CloseAudio();
    shared_->open = false;
  }
  Mix_Quit();
}

bool sound_thread_abandoned() {
  return false;
}

}  // namespace murk
