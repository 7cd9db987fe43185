// Paces the frame loop and measures its rate.
#pragma once

#include <array>
#include <cstdint>

#include "platform/wake_up_margin.hpp"

namespace murk {

// The game's cap, on every system.
inline constexpr int MAX_FPS = 60;

class FrameClock {
 public:
  FrameClock();

  // Waits until the next frame is due at the given cap and returns the whole
  // milliseconds since the previous tick (since the clock was made, on the
  // first). Whole milliseconds are counted on the clock's own time line, so
  // the fractions are never lost: at 60 per second they run 17, 16, 17, ...
  int tick(int max_fps);

  // Frames per second over the last ten frames; 0 before the first interval.
  double fps() const;

 private:
  WakeUpMargin margin_;
  std::int64_t start_ns_;
  // Deadlines are counted in whole frames from an origin and rounded up, so
  // that a period of 1/60 s, not a whole number of nanoseconds, never
  // drifts ahead of the cap.
  std::int64_t origin_ns_;
  std::int64_t frames_since_origin_ = 0;
  int origin_fps_ = 0;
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
