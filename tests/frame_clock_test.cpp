#include "app/frame_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace murk {
namespace {

TEST(FrameClock, NeverRunsFasterThanTheCapAndKeepsEveryMillisecond) {
  const auto start = std::chrono::steady_clock::now();
  FrameClock clock;
  EXPECT_EQ(clock.fps(), 0.0);
  // Deadlines are absolute, so one interval may be short after a late one,
  // but k frames never take less than k sixtieths of a second.
  int total = 0;
  for (int frame = 1; frame <= 30; ++frame) {
    total += clock.tick(60);
    EXPECT_GE(total, frame * 1000 / 60) << "after frame " << frame;
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  // Whole milliseconds add up to the time that really passed, give or take
  // the last fraction.
  EXPECT_LE(total, elapsed);
  EXPECT_GE(total, elapsed - 1);
  EXPECT_GT(clock.fps(), 0.0);
  EXPECT_LE(clock.fps(), 60.5);
}

}  // namespace
}  // namespace murk
