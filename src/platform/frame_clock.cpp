/*
 * Each tick reads the clock once, for both the ring of recent intervals that fps() averages and
 * the whole milliseconds tick() returns.
 */
#include "platform/frame_clock.hpp"

#include "platform/time_line.hpp"

namespace murk {

namespace {

constexpr std::int64_t NS_PER_S = 1'000'000'000;
constexpr std::int64_t NS_PER_MS = 1'000'000;

}  // namespace

FrameClock::FrameClock() : start_ns_(monotonic_ns()), last_tick_ns_(start_ns_) {}

int FrameClock::tick() {
  const std::int64_t now = monotonic_ns();
  intervals_ns_[next_interval_] = now - last_tick_ns_;
  next_interval_ = (next_interval_ + 1) % static_cast<int>(intervals_ns_.size());
  if (interval_count_ < static_cast<int>(intervals_ns_.size())) {
    ++interval_count_;
  }
  last_tick_ns_ = now;
  // Floored from start_ns_ rather than from the last tick, so remainders carry over: ticks at
  // 16.7, 33.4 and 50.1 ms return 16, 17 and 17.
  const std::int64_t ms = (now - start_ns_) / NS_PER_MS;
  const auto elapsed = static_cast<int>(ms - last_ms_);
  last_ms_ = ms;
  return elapsed;
}

double FrameClock::fps() const {
  std::int64_t total = 0;
  for (int i = 0; i < interval_count_; ++i) {
    total += intervals_ns_[i];
  }
  // Before the first tick the sum is 0, which must not become the divisor.
  if (total <= 0) {
    return 0.0;
  }
  return static_cast<double>(interval_count_) * NS_PER_S / static_cast<double>(total);
}

double wall_clock_seconds() {
  return static_cast<double>(monotonic_ns()) / NS_PER_S;
}

}  // namespace murk
