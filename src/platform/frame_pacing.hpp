// Which of a display's refreshes carry a frame, where the display's refresh
// calls the game rather than a sleep: in a browser, whose animation frames
// come at the screen's rate, 60, 120 or 144 times a second. The frames keep to
// absolute deadlines at the cap, as the frame clock does, so that a faster
// screen still gets the cap's rate on average: every other refresh at 120 Hz,
// and at 144 Hz two in five, one in five a little early. A refresh counts as
// on time a quarter of a frame early, since refreshes come with jitter of
// their own: at 60 Hz every one carries a frame, and none is dropped for
// coming a millisecond before its deadline.
#pragma once

#include <cstdint>

namespace murk {

class FramePacing {
 public:
  explicit FramePacing(int max_fps);

  // Whether a frame is due at `now` (nanoseconds on the frame clock's time
  // line); if so it counts as run. The first refresh always carries one.
  bool due(std::int64_t now);

 private:
  std::int64_t period_;
  std::int64_t next_ = 0;
  bool started_ = false;
};

}  // namespace murk
