#include "platform/desktop/wake_up_margin.hpp"

#include <algorithm>

namespace murk {

namespace {

// Over the latest wake-up: a little for the reading of the clock around the
// sleep and for a wake-up a shade later than the latest seen.
constexpr std::int64_t MARGIN_HEADROOM_NS = 10'000;
constexpr std::int64_t MARGIN_DECAY = 64;

}  // namespace

std::int64_t WakeUpMargin::ns() const {
  return std::min(bound_ns_, late_ns_ + late_ns_ / 8 + MARGIN_HEADROOM_NS);
}

void WakeUpMargin::observe(std::int64_t lateness_ns) {
  const std::int64_t late = std::clamp<std::int64_t>(lateness_ns, 0, bound_ns_);
  late_ns_ = std::max(late, late_ns_ - late_ns_ / MARGIN_DECAY);
}

}  // namespace murk
