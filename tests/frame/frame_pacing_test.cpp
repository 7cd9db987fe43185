#include "platform/frame_pacing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace murk {
namespace {

constexpr double NS_PER_S = 1e9;

struct Screen {
  double hz;
  double jitter_ms;  // each refresh this much early or late, in turn
  int frames;        // in the second that follows the first refresh
};

// A second of refreshes at `hz`, alternately early and late by the jitter;
// how many carried a frame and whether any two in a row both did not.
struct Second {
  int frames = 0;
  int longest_skip = 0;
};

Second play(const Screen& screen) {
  FramePacing pacing(60);
  Second second;
  int skipped = 0;
  const int refreshes = static_cast<int>(std::lround(screen.hz));
  for (int i = 0; i <= refreshes; ++i) {
    const double jitter = (i % 2 == 0 ? -1 : 1) * screen.jitter_ms * 1e6;
    const auto now = static_cast<std::int64_t>(5e9 + i * NS_PER_S / screen.hz + jitter);
    if (pacing.due(now)) {
      ++second.frames;
      skipped = 0;
    } else {
      second.longest_skip = std::max(second.longest_skip, ++skipped);
    }
  }
  return second;
}

TEST(FramePacing, KeepsToTheCapOnAnyScreen) {
  // The first refresh and the 60 after it on a 60 Hz screen: each one.
  const Screen screens[] = {
      {60.0, 0.0, 61},  {60.0, 1.5, 61},  {59.94, 1.0, 61}, {120.0, 0.5, 61},
      {144.0, 0.5, 61}, {240.0, 0.2, 61}, {75.0, 0.5, 61},  {30.0, 1.0, 31},
  };
  for (const Screen& screen : screens) {
    const Second second = play(screen);
    EXPECT_EQ(second.frames, screen.frames) << screen.hz << " Hz, jitter " << screen.jitter_ms;
  }
}

TEST(FramePacing, ASixtyHertzScreenNeverSkipsARefresh) {
  for (const double jitter : {0.0, 1.0, 3.0}) {
    EXPECT_EQ(play({60.0, jitter, 61}).longest_skip, 0) << "jitter " << jitter;
  }
}

// The desktops' deadlines: the first frame at once, then whole frames from
// it, rounded up, so that sixty of them take exactly a second.
TEST(FramePacing, DeadlinesAreAbsoluteAndNeverAheadOfTheCap) {
  FramePacing pacing(60);
  const std::int64_t start = 5'000'000'000;
  EXPECT_EQ(pacing.next_deadline(start), start);
  struct Step {
    std::int64_t now_after_start;  // when the deadline is asked for
    std::int64_t deadline_after_start;
  };
  const Step steps[] = {
      {10, 16'666'667},          // a period after the first, rounded up
      {16'666'700, 33'333'334},  // each from the origin, not from the last frame
      {49'000'000, 50'000'000},  // a late frame does not push the next one
      {66'000'000, 66'666'667},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(pacing.next_deadline(start + step.now_after_start), start + step.deadline_after_start)
        << step.now_after_start;
  }
  std::int64_t deadline = start + 66'666'667;
  for (int frame = 5; frame <= 60; ++frame) {
    deadline = pacing.next_deadline(deadline);
  }
  EXPECT_EQ(deadline, start + 1'000'000'000);
  // Due, but already passed by less than a period: the deadline stands.
  EXPECT_EQ(pacing.next_deadline(start + 1'030'000'000), start + 1'016'666'667);
}

TEST(FramePacing, AStallStartsTheDeadlinesAfresh) {
  FramePacing pacing(60);
  const std::int64_t ms = 1'000'000;
  pacing.next_deadline(0);
  EXPECT_EQ(pacing.next_deadline(ms), 16'666'667);
  // Past the next deadline by more than a period: due at once, and the next
  // a whole period after, not a burst of the frames missed.
  EXPECT_EQ(pacing.next_deadline(51 * ms), 51 * ms);
  EXPECT_EQ(pacing.next_deadline(52 * ms), 51 * ms + 16'666'667);
}

TEST(FramePacing, AStallStartsTheScheduleAfresh) {
  FramePacing pacing(60);
  const std::int64_t ms = 1'000'000;
  EXPECT_TRUE(pacing.due(0));
  EXPECT_TRUE(pacing.due(17 * ms));
  // Half a second without a refresh: one frame now, and the next a whole
  // frame later, not a burst of the frames missed.
  EXPECT_TRUE(pacing.due(500 * ms));
  EXPECT_FALSE(pacing.due(508 * ms));
  EXPECT_TRUE(pacing.due(517 * ms));
}

}  // namespace
}  // namespace murk
