#include "platform/sound_output.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/desktop/audio_system.hpp"
#include "platform/desktop/stall_watch.hpp"

namespace murk {

namespace {

std::atomic<bool> abandoned{false};
// The buffers the mixer has filled, counted on SDL's audio thread: the one
// mixer of the process, whichever device it plays on.
std::atomic<std::uint64_t> buffers_filled{0};

// Whether the player (or a test) named a driver: in SDL_AUDIODRIVER, which
// SDL reads before any hint of ours, or in a hint that overrides ours.
bool driver_named() {
  const char* named = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  return named != nullptr && *named != '\0' && std::string_view(named) != AUDIO_DRIVER_ORDER;
}

// On the opening thread, where SDL keeps its error text.
std::string why_no_output() {
  // Unless told which driver to use, SDL tries them all in turn.
  if (!driver_named() && nothing_to_play_through(SDL_GetCurrentAudioDriver())) {
    return "no sound server or sound card found";
  }
  const char* text = SDL_GetError();
  return text != nullptr && *text != '\0' ? text : "the audio library gave no reason";
}

// SDL keeps its error text for each thread, and frees it for threads of
// its own only: this one's goes when the thread ends.
struct SdlThreadData {
  SdlThreadData() = default;
  SdlThreadData(const SdlThreadData&) = delete;
  SdlThreadData& operator=(const SdlThreadData&) = delete;
  ~SdlThreadData() { SDL_TLSCleanup(); }
};

void count_filled(void*, Uint8*, int) {
  buffers_filled.fetch_add(1, std::memory_order_relaxed);
}

bool open_device() {
  if (Mix_OpenAudio(SOUND_FREQUENCY, AUDIO_S16SYS, SOUND_CHANNELS, SOUND_BUFFER_SAMPLES) != 0) {
    return false;
  }
  Mix_SetPostMix(count_filled, nullptr);
  return true;
}

}  // namespace

// Who may call the mixer and SDL's audio: the main thread while Open, the
// opening thread while Opening or Reopening. The lock guards these fields
// only and is never held across a call into a library, so the main thread
// never waits on it for long. The closing thread alone, while Closing.
enum class SoundState { Closed, Opening, Open, Failed, Reopening, Reopened, Closing, Abandoned };

struct SoundOutput::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  SoundState state = SoundState::Closed;
  bool cancelled = false;
  std::string failure;
  // The driver that opened the output first. A lost output comes back
  // through it alone: left to choose, SDL would take ALSA while the server
  // is away, and on a desktop take the card from under the server.
  std::string driver;
  std::function<void()> reopened;
  // The main thread's watch on buffers_filled.
  StallWatch watch{SOUND_STALL_LIMIT, SOUND_STALL_CHECKS};
};

void SoundOutput::open_first(Shared& shared) {
  const SdlThreadData thread_data;
  SDL_ClearError();
  const bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && open_device();
  const std::string failure = opened ? "" : why_no_output();
  const char* driver = SDL_GetCurrentAudioDriver();
  const std::lock_guard lock(shared.mutex);
  if (shared.state == SoundState::Opening) {
    shared.state = opened ? SoundState::Open : SoundState::Failed;
    shared.failure = failure;
    shared.driver = driver != nullptr ? driver : "";
  }
  shared.changed.notify_all();
}

void SoundOutput::reopen_until_open(Shared& shared) {
  const SdlThreadData thread_data;
  // What SDL keeps of the lost output (a connection to a server that is
  // gone, in SDL 2.32 shared by every device) is of no use: the driver
  // starts afresh on each try.
  Mix_CloseAudio();
  SDL_AudioQuit();
  for (;;) {
    if (SDL_AudioInit(shared.driver.c_str()) == 0) {
      if (open_device()) {
        break;
      }
      SDL_AudioQuit();
    }
    std::unique_lock lock(shared.mutex);
    if (shared.changed.wait_for(lock, SOUND_RETRY_PACE, [&] { return shared.cancelled; })) {
      if (shared.state == SoundState::Reopening) {
        shared.state = SoundState::Closed;
      }
      shared.changed.notify_all();
      return;
    }
  }
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.state == SoundState::Abandoned) {
      return;  // the process is ending without it
    }
    shared.state = SoundState::Reopened;
    shared.changed.notify_all();
    if (shared.cancelled) {
      return;  // close() takes it from here
    }
  }
  shared.reopened();
}

SoundOutput::SoundOutput(std::function<void()> reopened) : shared_(std::make_shared<Shared>()) {
  shared_->reopened = std::move(reopened);
}

SoundOutput::~SoundOutput() {
  close();
}

std::optional<std::string> SoundOutput::open(std::chrono::seconds limit) {
  silence_audio_library();
  SDL_SetHint(SDL_HINT_AUDIODRIVER, AUDIO_DRIVER_ORDER);
  shared_->state = SoundState::Opening;
  worker_ = std::thread([shared = shared_] { open_first(*shared); });
  std::unique_lock lock(shared_->mutex);
  if (!shared_->changed.wait_for(lock, limit,
                                 [&] { return shared_->state != SoundState::Opening; })) {
    lock.unlock();
    abandon();
    return "the sound server did not answer within " + std::to_string(limit.count()) + " seconds";
  }
  const bool failed = shared_->state == SoundState::Failed;
  lock.unlock();
  worker_.join();
  return failed ? std::optional(shared_->failure) : std::nullopt;
}

void SoundOutput::reopen() {
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->state != SoundState::Open && shared_->state != SoundState::Reopened) {
      return;
    }
    shared_->state = SoundState::Reopening;
  }
  // A thread whose output was lost before it was taken back has finished.
  if (worker_.joinable()) {
    worker_.join();
  }
  worker_ = std::thread([shared = shared_] { reopen_until_open(*shared); });
}

bool SoundOutput::lost_with(unsigned which) {
  // SDL 2 names the device the game opened; a device that was only listed
  // comes with 0.
  if (which != 0) {
    return true;
  }
  // SDL 3 (under sdl2-compat) keeps a device opened as the default on a
  // stand-in, to move it to the next default that comes, and reports only
  // the server's own device gone, with 0. With no device left to move to,
  // as when the server is gone, the game's output is lost.
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->state != SoundState::Open) {
      return false;  // lost already, or not the main thread's to ask about
    }
  }
  return SDL_GetNumAudioDevices(0) <= 0;
}

bool SoundOutput::stalled() {
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->state != SoundState::Open) {
      shared_->watch.restart();
      return false;
    }
  }
  return shared_->watch.stalled(buffers_filled.load(std::memory_order_relaxed),
                                std::chrono::steady_clock::now());
}

bool SoundOutput::take_back() {
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->state != SoundState::Reopened) {
      return false;
    }
    shared_->state = SoundState::Open;
  }
  // It has said all it had to: this returns at once.
  worker_.join();
  return true;
}

void SoundOutput::close() {
  std::unique_lock lock(shared_->mutex);
  shared_->cancelled = true;
  shared_->changed.notify_all();
  // A try under way ends in a moment, unless the server it waits on is
  // stopped.
  if (!shared_->changed.wait_for(lock, SOUND_CLOSE_LIMIT, [&] {
        return shared_->state != SoundState::Opening && shared_->state != SoundState::Reopening;
      })) {
    lock.unlock();
    abandon();
    return;
  }
  const SoundState state = shared_->state;
  if (state == SoundState::Abandoned) {
    return;  // the mixer may be in use under that thread
  }
  const bool open = state == SoundState::Open || state == SoundState::Reopened;
  shared_->state = open ? SoundState::Closing : SoundState::Closed;
  lock.unlock();
  if (worker_.joinable()) {
    worker_.join();
  }
  if (open && !close_device()) {
    abandon();
    return;
  }
  Mix_Quit();
}

// Closing the device joins SDL's audio thread, which a server that stopped
// answering holds for ever: on a thread of its own, within SOUND_CLOSE_LIMIT.
bool SoundOutput::close_device() {
  worker_ = std::thread([shared = shared_] {
    const SdlThreadData thread_data;
    Mix_CloseAudio();
    const std::lock_guard lock(shared->mutex);
    if (shared->state == SoundState::Closing) {
      shared->state = SoundState::Closed;
    }
    shared->changed.notify_all();
  });
  std::unique_lock lock(shared_->mutex);
  if (!shared_->changed.wait_for(lock, SOUND_CLOSE_LIMIT,
                                 [&] { return shared_->state != SoundState::Closing; })) {
    return false;
  }
  lock.unlock();
  worker_.join();
  return true;
}

void SoundOutput::abandon() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->state = SoundState::Abandoned;
  }
  abandoned = true;
  worker_.detach();
}

bool sound_thread_abandoned() {
  return abandoned;
}

}  // namespace murk
