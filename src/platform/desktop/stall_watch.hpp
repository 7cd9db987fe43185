// Whether the sound output has stopped asking the mixer for sound.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace murk {

// A sound server can go without SDL ever saying so: one that is stopped
// answers nothing, and SDL 3's PulseAudio driver can miss a server's death
// that comes as the output starts, its audio thread then waiting for ever.
// Either way the mixer is asked for no more sound. The watch is told, once a
// frame, how many buffers the mixer has filled so far; the output has
// stalled once that count has stood still for `limit` and over `checks`
// frames. The frames keep a process that stood still as a whole (stopped,
// or a machine suspended) from counting that time against its sound.
class StallWatch {
 public:
  StallWatch(std::chrono::milliseconds limit, int checks) : limit_(limit), checks_(checks) {}

  bool stalled(std::uint64_t filled, std::chrono::steady_clock::time_point now);

  // The output was closed or opened again: its count starts afresh.
  void restart() { filled_.reset(); }

 private:
  std::chrono::milliseconds limit_;
  int checks_;
  // The count as it stood still, since when, and over how many frames.
  std::optional<std::uint64_t> filled_;
  std::chrono::steady_clock::time_point since_;
  int still_ = 0;
};

}  // namespace murk
