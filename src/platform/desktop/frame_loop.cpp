// The desktops' loop, which paces the frames itself: before each one, a
// sleep and then a spin to its deadline.
#include "platform/frame_loop.hpp"

#include "platform/desktop/deadline_wait.hpp"
#include "platform/frame_clock.hpp"
#include "platform/frame_pacing.hpp"
#include "platform/time_line.hpp"

namespace murk {

int run_frames(Frame frame) {
  prepare_sleep();
  FramePacing pacing(MAX_FPS);
  WakeUpMargin margin(wake_up_margin_bound_ns());
  for (;;) {
    wait_until_ns(pacing.next_deadline(monotonic_ns()), margin);
    if (const std::optional<int> status = frame()) {
      frame = nullptr;
      return *status;
    }
  }
}

}  // namespace murk
