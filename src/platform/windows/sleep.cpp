#include <windows.h>

#include "platform/desktop/deadline_wait.hpp"
#include "platform/time_line.hpp"

namespace murk {

namespace {

constexpr std::int64_t NS_PER_MS = 1'000'000;
// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, from Windows 10 1803 on; mingw-w64
// 10's headers do not have it yet.
constexpr DWORD HIGH_RESOLUTION = 0x00000002;

// Null where the system refuses a high-resolution timer (older Windows,
// Wine): there the system's timer runs at a millisecond instead.
HANDLE high_resolution_timer() {
  static const HANDLE timer =
      CreateWaitableTimerExW(nullptr, nullptr, HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  return timer;
}

}  // namespace

void prepare_sleep() {
  // Sleep's default granularity is the system's tick, 15.6 ms: a whole frame.
  if (high_resolution_timer() == nullptr) {
    timeBeginPeriod(1);
  }
}

void sleep_until_ns(std::int64_t when) {
  const std::int64_t left = when - monotonic_ns();
  if (left <= 0) {
    return;
  }
  if (const HANDLE timer = high_resolution_timer()) {
    LARGE_INTEGER due;
    due.QuadPart = -(left / 100);  // relative, in units of 100 ns
    if (SetWaitableTimerEx(timer, &due, 0, nullptr, nullptr, nullptr, 0) != 0 &&
        WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0) {
      return;
    }
  }
  Sleep(static_cast<DWORD>(left / NS_PER_MS));
}

std::int64_t wake_up_margin_bound_ns() {
  return high_resolution_timer() != nullptr ? 500'000 : 2 * NS_PER_MS;
}

}  // namespace murk
