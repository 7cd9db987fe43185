#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

#include "platform/desktop/deadline_wait.hpp"

namespace murk {

namespace {

constexpr std::int64_t NS_PER_S = 1'000'000'000;

}  // namespace

void prepare_sleep() {
  // The default timer slack of 50 microseconds would make every wake-up late.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void sleep_until_ns(std::int64_t when) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(when / NS_PER_S);
  ts.tv_nsec = static_cast<long>(when % NS_PER_S);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// No spin: with a timer slack of a nanosecond, Linux's absolute sleep ends
// within tens of microseconds of its deadline, and beside the floor program
// (which sleeps the same way and never spins) the frames came as evenly
// without a spin as with one of up to 150 microseconds, which cost a fifth
// of the game's processor time in reading the clock (see
// docs/frame-cost.md).
std::int64_t wake_up_margin_bound_ns() {
  return 0;
}

}  // namespace murk
