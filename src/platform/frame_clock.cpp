#include "platform/frame_clock.hpp"

#include "platform/desktop/deadline_wait.hpp"

namespace murk {

namespace {

constexpr std::int64_t NS_PER_S = 1'000'000'000;
constexpr std::int64_t NS_PER_MS = 1'000'000;

}  // namespace

FrameClock::FrameClock()
    : margin_(wake_up_margin_bound_ns()),
      start_ns_(monotonic_ns()),
      origin_ns_(start_ns_),
      last_tick_ns_(start_ns_) {
  prepare_precise_sleep();
}

int FrameClock::tick(int max_fps) {
  const auto deadline_at = [&](std::int64_t frames) {
    return origin_ns_ + (frames * NS_PER_S + max_fps - 1) / max_fps;
  };
  if (max_fps != origin_fps_) {
    // A new cap counts on from where the old one stood.
    origin_ns_ = origin_fps_ == 0 ? origin_ns_ : deadline_at(frames_since_origin_);
    frames_since_origin_ = 0;
    origin_fps_ = max_fps;
  }
  const std::int64_t period = NS_PER_S / max_fps;
  const std::int64_t deadline = deadline_at(++frames_since_origin_);
  std::int64_t now = monotonic_ns();
  if (now > deadline + period) {
    // Far behind (a stall, a slow mode switch): start the schedule afresh
    // rather than rushing frames out to catch up.
    origin_ns_ = now;
    frames_since_origin_ = 0;
  } else {
    // Absolute deadlines: a late frame does not push the ones after it.
    now = wait_until_ns(deadline, margin_);
  }
  intervals_ns_[next_interval_] = now - last_tick_ns_;
  next_interval_ = (next_interval_ + 1) % static_cast<int>(intervals_ns_.size());
  if (interval_count_ < static_cast<int>(intervals_ns_.size())) {
    ++interval_count_;
  }
  last_tick_ns_ = now;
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
  if (total <= 0) {
    return 0.0;
  }
  return static_cast<double>(interval_count_) * NS_PER_S / static_cast<double>(total);
}

double wall_clock_seconds() {
  return static_cast<double>(monotonic_ns()) / NS_PER_S;
}

}  // namespace murk
