// The sound output: SDL's audio subsystem and the mixer's device on it.
// Opening it waits on the sound server, for ever while the server is stopped
// (SDL has no time limit on connecting), so it is opened on a thread of its
// own: at start-up within a time limit, and in the background, as often as it
// takes, whenever the output is lost mid-game.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace murk {

inline constexpr std::chrono::seconds SOUND_OPEN_LIMIT{5};
// How often a lost output is tried again: a try with no server there fails
// at once, and this bounds the wait for music once the server is back.
inline constexpr std::chrono::milliseconds SOUND_RETRY_PACE{500};
// How long the end of the game waits for a try under way before it gives up
// on the thread that makes it.
inline constexpr std::chrono::seconds SOUND_CLOSE_LIMIT{1};
// How long an open output may ask the mixer for nothing before it counts as
// lost, and over how many frames at least. A PulseAudio sink with nothing
// else to play may take two seconds of sound at a time.
inline constexpr std::chrono::seconds SOUND_STALL_LIMIT{4};
inline constexpr int SOUND_STALL_CHECKS = 60;

// The mixer's device as the game asks for it.
inline constexpr int SOUND_FREQUENCY = 44100;
inline constexpr int SOUND_CHANNELS = 2;
inline constexpr int SOUND_BUFFER_SAMPLES = 4096;

class SoundOutput {
 public:
  // `reopened` is called on the opening thread once a lost output is open
  // again; the main thread then takes it back with take_back().
  explicit SoundOutput(std::function<void()> reopened);
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Start-up: brings up SDL's audio and opens the device, waiting at most
  // `limit`. Nothing when it is open, else why not, in words for the player.
  // The audio library's own messages are silenced first: the reason given
  // here is the one line the player reads.
  std::optional<std::string> open(std::chrono::seconds limit = SOUND_OPEN_LIMIT);

  // Mid-game, on the main thread, once the music has let go of the device:
  // SDL reported the output gone. A thread of its own closes what is left of
  // it and opens it again until that succeeds. Until take_back() says so, the
  // main thread must call neither the mixer nor SDL's audio. Called again
  // before the reopened output was taken back, it opens it anew: that one
  // was lost too.
  void reopen();

  // On the main thread, for each output device that SDL reports removed
  // (`which` as SDL_AUDIODEVICEREMOVED gives it): whether that took the
  // game's output away.
  bool lost_with(unsigned which);

  // On the main thread, once a frame: whether the open output has asked the
  // mixer for nothing for SOUND_STALL_LIMIT, lost without SDL saying so.
  bool stalled();

  // True, once, when the reopened output is the main thread's again.
  bool take_back();

  // The end of the game: closes the device, or stops reopening it, and lets
  // the mixer unload its decoders. A thread that stays inside the sound
  // library past SOUND_CLOSE_LIMIT, in a try under way or in the closing
  // itself, is left there (see sound_thread_abandoned).
  void close();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;

  void abandon();
  bool close_device();
  // The opening thread's work, at start-up and after a loss.
  static void open_first(Shared& shared);
  static void reopen_until_open(Shared& shared);
};

// Whether a thread was left inside the sound library, waiting on a server
// that does not answer. The process must then end with std::_Exit: neither
// SDL's audio teardown nor the libraries' own at exit may run under it.
bool sound_thread_abandoned();

}  // namespace murk
