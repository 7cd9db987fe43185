#include "app/frame_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace murk {
namespace {

TEST(FrameClock, NeverRunsFasterThanTheCapAndKeepsEveryMillisecond) {
  const auto start = std::chrono::steady_clock::now();
  FrameClock clock;
  EXPECT_EQ(clock.fps(), 0.0);
  int total = 0;
  for (int frame = 0; frame < 30; ++frame) {
    // A single tick may be short: deadlines are absolute, so a frame that
    // the machine made late is followed by a quicker one.
    total += clock.tick(60);
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  // 30 frames at the cap take at least half a second; whole milliseconds
  // add up to the time that really passed, give or take the last fraction.
  EXPECT_GE(total, 499);
  EXPECT_LE(total, elapsed);
  EXPECT_GE(total, elapsed - 1);
  EXPECT_GT(clock.fps(), 0.0);
  // For the same reason ten intervals may span a little less than ten
  // periods on a busy machine, but never less than eight.
  EXPECT_LE(clock.fps(), 75.0);
}

}  // namespace
}  // namespace murk
