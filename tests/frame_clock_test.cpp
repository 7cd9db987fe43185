#include "platform/frame_clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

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

// The margin after a run of wake-ups, each this late, from a fresh margin
// bounded by 150 microseconds.
TEST(WakeUpMargin, FollowsTheLatestWakeUpsWithinItsBound) {
  constexpr std::int64_t US = 1'000;
  struct Case {
    const char* what;
    std::vector<std::int64_t> lateness_us;
    std::int64_t min_us;  // the margin, inclusive
    std::int64_t max_us;
  };
  const std::vector<Case> cases = {
      {"fresh, the whole bound", {}, 150, 150},
      {"one punctual wake-up barely moves it", {0}, 150, 150},
      {"a quiet machine's margin falls near its lateness", std::vector<std::int64_t>(600, 5), 15,
       25},
      {"punctual wake-ups leave a little headroom", std::vector<std::int64_t>(2000, 0), 10, 11},
      {"early wake-ups count as punctual", std::vector<std::int64_t>(2000, -300), 10, 11},
      {"a late wake-up on a quiet machine raises it at once",
       [] {
         std::vector<std::int64_t> run(2000, 0);
         run.push_back(40);
         return run;
       }(),
       55, 56},
      {"never past the bound", {0, 0, 0, 1'000'000}, 150, 150},
      {"a second after a spike it has fallen by half or more",
       [] {
         std::vector<std::int64_t> run(600, 5);
         run.push_back(120);
         run.insert(run.end(), 60, 5);
         return run;
       }(),
       40, 80},
  };
  for (const Case& c : cases) {
    WakeUpMargin margin(150 * US);
    for (const std::int64_t late : c.lateness_us) {
      margin.observe(late * US);
    }
    EXPECT_GE(margin.ns(), c.min_us * US) << c.what;
    EXPECT_LE(margin.ns(), c.max_us * US) << c.what;
  }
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
