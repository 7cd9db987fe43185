// How far short of a frame's deadline the desktops' sleep ends.
#pragma once

#include <cstdint>

namespace murk {

// How long before a deadline the sleep ends, the rest being spun:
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

}  // namespace murk
