// The watch on the mixer's count of filled buffers, on a made-up clock: when
// a sound output counts as having stopped asking for sound.
#include "platform/desktop/stall_watch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace murk {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr milliseconds LIMIT{4000};
constexpr int CHECKS = 60;

struct Check {
  std::uint64_t filled;
  int at_ms;
};

// `count` frames `every_ms` apart from `from_ms`, the count rising by `step`
// a frame.
std::vector<Check> frames(std::uint64_t filled, int from_ms, int count, int every_ms,
                          std::uint64_t step = 0) {
  std::vector<Check> checks;
  for (int i = 0; i < count; ++i) {
    checks.push_back({filled + step * i, from_ms + i * every_ms});
  }
  return checks;
}

std::vector<Check> operator+(std::vector<Check> a, const std::vector<Check>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first check at which the watch says the output stalled, or -1.
int first_stall(StallWatch& watch, const std::vector<Check>& checks) {
  for (int i = 0; i < static_cast<int>(checks.size()); ++i) {
    if (watch.stalled(checks[i].filled, Clock::time_point() + milliseconds(checks[i].at_ms))) {
      return i;
    }
  }
  return -1;
}

TEST(StallWatchTest, StalledOnceTheCountStoodStillForTheLimitAndTheFrames) {
  struct Case {
    const char* what;
    std::vector<Check> checks;
    int first_stall;
  };
  const std::vector<Case> cases = {
      {"a count that moves every frame", frames(0, 0, 1000, 20, 1), -1},
      {"still at 50 frames a second: after 4 s", frames(7, 0, 1000, 20), 200},
      {"still at 5 frames a second: after 60 frames", frames(7, 0, 100, 200), 60},
      {"still for 3 s twice, moving between", frames(7, 0, 150, 20) + frames(8, 3000, 150, 20), -1},
      // A stopped or suspended process: its sound thread runs again as soon
      // as the rest of it, and the time it stood still counts for nothing.
      {"a minute away, then moving",
       frames(7, 0, 1, 20) + frames(7, 60000, 1, 20) + frames(8, 60020, 1000, 20, 1), -1},
      {"a minute away, then still: after 60 frames of its own",
       frames(7, 0, 1, 20) + frames(7, 60000, 100, 20), 60},
  };
  for (const Case& c : cases) {
    StallWatch watch(LIMIT, CHECKS);
    EXPECT_EQ(first_stall(watch, c.checks), c.first_stall) << c.what;
  }
}

TEST(StallWatchTest, ARestartedWatchWaitsTheWholeLimitAgain) {
  StallWatch watch(LIMIT, CHECKS);
  ASSERT_EQ(first_stall(watch, frames(7, 0, 300, 20)), 200);
  watch.restart();
  // The same count, as an output opened anew may start with.
  EXPECT_EQ(first_stall(watch, frames(7, 6000, 300, 20)), 200);
}

}  // namespace
}  // namespace murk
