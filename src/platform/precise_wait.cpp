// The desktop's wait for a frame's deadline: the system's sleep, and a spin
// through its wake-up latency.
#include "platform/precise_sleep.hpp"

namespace murk {

std::int64_t wait_until_ns(std::int64_t deadline) {
  std::int64_t now = monotonic_ns();
  if (const std::int64_t margin = wake_up_margin_ns(); deadline - now > margin) {
    sleep_until_ns(deadline - margin);
  }
  while ((now = monotonic_ns()) < deadline) {
  }
  return now;
}

}  // namespace murk
