/*
 * Turns the performance counter into nanoseconds; its frequency, fixed while the system runs, is
 * queried only once.
 */
#include "platform/time_line.hpp"

#include <windows.h>

namespace murk {

namespace {

constexpr std::int64_t NS_PER_S = 1'000'000'000;

std::int64_t counter_frequency() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return static_cast<std::int64_t>(value.QuadPart);
  }();
  return frequency;
}

}  // namespace

std::int64_t monotonic_ns() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  // At 10 MHz, a count of 25,000,003 is 2 whole seconds and 5,000,003 ticks: 2,500,000,300 ns.
  const std::int64_t frequency = counter_frequency();
  // In two parts, so that the product never overflows.
  return count.QuadPart / frequency * NS_PER_S + count.QuadPart % frequency * NS_PER_S / frequency;
}

}  // namespace murk
