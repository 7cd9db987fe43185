// Measures the frames: the time between them and their rate. What paces them
// is the loop that calls them (see frame_loop.hpp).
#pragma once

#include <array>
#include <cstdint>

namespace murk {

// The game's cap, on every system.
inline constexpr int MAX_FPS = 60;

class FrameClock {
 public:
  FrameClock();

  // The whole milliseconds since the previous tick (since the clock was made,
  // on the first). Whole milliseconds are counted on the clock's own time
  // line, so the fractions are never lost: at 60 per second they run 17, 16,
  // 17, ...
  int tick();

  // Frames per second over the last ten frames; 0 before the first interval.
  double fps() const;

 private:
  std::int64_t start_ns_;
  std::int64_t last_tick_ns_;
  std::int64_t last_ms_ = 0;
  std::array<std::int64_t, 10> intervals_ns_{};
  int interval_count_ = 0;
  int next_interval_ = 0;
};

// Monotonic seconds with a fractional part: the game's wall clock. Monotonic,
// so that a change of the system's time of day does not upset the spawn timer.
double wall_clock_seconds();

}  // namespace murk
