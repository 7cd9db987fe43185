#include "platform/frame_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace murk {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

long long ms_since(steady_clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count();
}

// Deadlines are absolute: a frame the system wakes late is followed by a
// shorter one, so the cap holds for the run as a whole, never ahead of the
// schedule, rather than for every single interval.
TEST(FrameClock, NeverRunsAheadOfTheCapAndKeepsEveryMillisecond) {
  const auto start = steady_clock::now();
  FrameClock clock;
  EXPECT_EQ(clock.fps(), 0.0);
  int total = 0;
  for (int frame = 1; frame <= 30; ++frame) {
    total += clock.tick(60);
    // The n-th tick comes no sooner than n sixtieths of a second.
    EXPECT_GE(total, frame * 1000 / 60) << "frame " << frame;
    // Whole milliseconds add up to the time that really passed, give or
    // take the last fraction.
    const long long elapsed = ms_since(start);
    EXPECT_LE(total, elapsed);
    EXPECT_GE(total, elapsed - 10);  // slack for a preemption between the two reads
  }
  EXPECT_GT(clock.fps(), 0.0);
  EXPECT_LT(clock.fps(), 70.0);
}

TEST(FrameClock, AfterAStallStartsTheScheduleAfresh) {
  FrameClock clock;
  clock.tick(60);
  std::this_thread::sleep_for(milliseconds(100));
  const int stalled = clock.tick(60);
  EXPECT_GE(stalled, 100);
  // No burst of frames to catch up: the next one waits a whole period.
  EXPECT_GE(clock.tick(60), 16);
}

}  // namespace
}  // namespace murk
