// When each frame is due at the cap, for the loop that paces the frames (see
// frame_loop.hpp). Deadlines are absolute, counted in whole frames from an
// origin and rounded up, so that a late frame does not push the ones after
// it, and a period of 1/60 s, not a whole number of nanoseconds, never
// drifts ahead of the cap. The first frame is due at once; one far behind (a
// stall, a slow mode switch, a slow screen) starts the schedule afresh rather
// than rushing frames out to catch up.
//
// A desktop sleeps until each deadline. In a browser the display's refreshes
// call the game instead, 60, 120 or 144 times a second: a refresh carries a
// frame when one is due, so that a faster screen still gets the cap's rate on
// average, every other refresh at 120 Hz, and at 144 Hz two in five, one in
// five a little early. A refresh counts as on time a quarter of a frame
// early, since refreshes come with jitter of their own: at 60 Hz every one
// carries a frame, and none is dropped for coming a millisecond before its
// deadline.
#pragma once

#include <cstdint>

namespace murk {

class FramePacing {
 public:
  explicit FramePacing(int max_fps);

  // The deadline of the next frame, given the time `now` (nanoseconds on
  // monotonic_ns's time line), counted as run: `now` itself for the first
  // frame and for one far behind.
  std::int64_t next_deadline(std::int64_t now);

  // Whether a refresh at `now` carries a frame; if so, it counts as run.
  bool due(std::int64_t now);

 private:
  std::int64_t deadline_of(std::int64_t frame) const;

  int max_fps_;
  std::int64_t period_;
  bool started_ = false;
  std::int64_t origin_ = 0;
  std::int64_t frames_since_origin_ = 0;
};

}  // namespace murk
