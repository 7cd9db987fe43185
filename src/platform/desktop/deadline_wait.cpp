// The desktop's wait for a frame's deadline: the system's sleep, and a spin
// through its wake-up latency.
#include "platform/desktop/deadline_wait.hpp"

namespace murk {

std::int64_t wait_until_ns(std::int64_t deadline, WakeUpMargin& margin) {
  std::int64_t now = monotonic_ns();
  if (const std::int64_t ahead = margin.ns(); deadline - now > ahead) {
    sleep_until_ns(deadline - ahead);
    margin.observe(monotonic_ns() - (deadline - ahead));
  }
  while ((now = monotonic_ns()) < deadline) {
  }
  return now;
}

}  // namespace murk
