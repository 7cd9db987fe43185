/*
 * Reads CLOCK_MONOTONIC, which sleep_until_ns also sleeps on, as nanoseconds.
 */
#include "platform/time_line.hpp"

#include <time.h>

namespace murk {

std::int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened first: a 32-bit time_t would overflow from 3 seconds.
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace murk
