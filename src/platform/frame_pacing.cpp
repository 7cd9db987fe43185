#include "platform/frame_pacing.hpp"

namespace murk {

namespace {

constexpr std::int64_t NS_PER_S = 1'000'000'000;

}  // namespace

FramePacing::FramePacing(int max_fps) : period_(NS_PER_S / max_fps) {}

bool FramePacing::due(std::int64_t now) {
  if (started_ && now < next_ - period_ / 4) {
    return false;
  }
  // Far behind (a slow screen, a stall): the schedule starts afresh rather
  // than rushing frames out to catch up.
  next_ = started_ && now <= next_ + period_ ? next_ + period_ : now + period_;
  started_ = true;
  return true;
}

}  // namespace murk
