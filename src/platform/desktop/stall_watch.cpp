/*
 * A changed count, or the first after restart(), begins a fresh timing; only repeats of it can
 * report a stall.
 */
#include "platform/desktop/stall_watch.hpp"

namespace murk {

bool StallWatch::stalled(std::uint64_t filled, std::chrono::steady_clock::time_point now) {
  if (filled_ != filled) {
    filled_ = filled;
    since_ = now;
    still_ = 0;
    return false;
  }
  ++still_;
  return still_ >= checks_ && now - since_ >= limit_;
}

}  // namespace murk
