// Paces the frame loop and measures its rate.
#pragma once

#include <array>
#include <cstdint>

namespace murk {

// How long before a deadline the clock's sleep ends, the rest being spun:
// the margin follows how late the system's recent wake-ups came, so that a
// quiet machine spins little and a loaded one as long as the bound, the
// most the system's timer is ever let off with (see wake_up_margin_bound_ns).
// It starts at the bound, rises at once to a later wake-up, and falls back
// by a sixty-fourth a wake-up, about a second at 60 frames a second: a
// machine that is late now and then keeps its margin for the next time.
class WakeUpMargin {
 public:
  explicit WakeUpMargin(std::int64_t bound_ns) : bound_ns_(bound_ns), late_ns_(bound_ns) {}

  // The margin to sleep short of the next deadline by.
  std::int64_t ns() const;

  // How late past its end the last sleep returned.
  void observe(std::int64_t lateness_ns);

 private:
  std::int64_t bound_ns_;
  // The latest recent wake-up, decaying.
  std::int64_t late_ns_;
};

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
