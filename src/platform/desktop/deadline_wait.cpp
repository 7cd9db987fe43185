/*
 * A deadline no further off than the margin is only spun for and teaches the margin nothing; a
 * past one returns at once.
 */
#include "platform/desktop/deadline_wait.hpp"

#include "platform/time_line.hpp"

namespace murk {

void wait_until_ns(std::int64_t deadline, WakeUpMargin& margin) {
  if (const std::int64_t ahead = margin.ns(); deadline - monotonic_ns() > ahead) {
    sleep_until_ns(deadline - ahead);
    margin.observe(monotonic_ns() - (deadline - ahead));
  }
  while (monotonic_ns() < deadline) {
  }
}

}  // namespace murk
