/*
 * Deadlines derive from an origin and a frame count, which only next_deadline moves; due peeks at
 * the next one first.
 */
#include "platform/frame_pacing.hpp"

namespace murk {

namespace {

constexpr std::int64_t NS_PER_S = 1'000'000'000;

}  // namespace

FramePacing::FramePacing(int max_fps) : max_fps_(max_fps), period_(NS_PER_S / max_fps) {}

std::int64_t FramePacing::deadline_of(std::int64_t frame) const {
  // Multiplying before dividing keeps rounding from accumulating: at 60 fps, frame 1 falls
  // 16,666,667 ns after the origin, frame 3 exactly 50,000,000.
  return origin_ + (frame * NS_PER_S + max_fps_ - 1) / max_fps_;
}

std::int64_t FramePacing::next_deadline(std::int64_t now) {
  if (!started_ || now > deadline_of(frames_since_origin_ + 1) + period_) {
    started_ = true;
    origin_ = now;
    frames_since_origin_ = 0;
    return now;
  }
  return deadline_of(++frames_since_origin_);
}

bool FramePacing::due(std::int64_t now) {
  if (started_ && now < deadline_of(frames_since_origin_ + 1) - period_ / 4) {
    return false;
  }
  // Called to count the frame or restart the schedule.
  next_deadline(now);
  return true;
}

}  // namespace murk
