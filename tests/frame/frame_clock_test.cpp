#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "platform/desktop/wake_up_margin.hpp"
#include "platform/frame_clock.hpp"
#include "platform/frame_loop.hpp"

namespace murk {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

long long ms_since(steady_clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count();
}

// Frames run by the desktops' loop, each ticking a frame clock as the game's
// frame does, until `count` have run; `during` runs inside the frame of that
// number. What each frame found: when it began, and the clock's interval.
struct PacedRun {
  std::vector<steady_clock::time_point> began;
  std::vector<int> ticks;
};

template <typename During>
PacedRun run(int count, int at, During during) {
  PacedRun run;
  FrameClock clock;
  EXPECT_EQ(clock.fps(), 0.0);
  const int status = run_frames([&]() -> std::optional<int> {
    run.began.push_back(steady_clock::now());
    run.ticks.push_back(clock.tick());
    if (static_cast<int>(run.began.size()) == at) {
      during();
    }
    return static_cast<int>(run.began.size()) == count ? std::optional<int>(7) : std::nullopt;
  });
  EXPECT_EQ(status, 7);
  EXPECT_GT(clock.fps(), 0.0);
  EXPECT_LT(clock.fps(), 70.0);
  return run;
}

// Deadlines are absolute: a frame the system wakes late is followed by a
// shorter one, so the cap holds for the run as a whole, never ahead of the
// schedule, rather than for every single interval. The clock's whole
// milliseconds add up to the time that really passed.
TEST(FrameClock, TheLoopNeverRunsAheadOfTheCapAndTheClockKeepsEveryMillisecond) {
  const auto start = steady_clock::now();
  const PacedRun frames = run(31, 0, [] {});
  int total = 0;
  for (int frame = 0; frame < 31; ++frame) {
    total += frames.ticks[frame];
    // The first at once, and the n-th after it no sooner than n sixtieths
    // of a second, give or take the microseconds before the first was seen.
    EXPECT_GE(frames.began[frame] - frames.began[0],
              std::chrono::nanoseconds(frame * 1'000'000'000LL / 60 - 100'000))
        << "frame " << frame;
    const long long elapsed =
        std::chrono::duration_cast<milliseconds>(frames.began[frame] - start).count();
    EXPECT_LE(total, elapsed + 1) << "frame " << frame;
    EXPECT_GE(total, elapsed - 10);  // slack for a preemption between the two reads
  }
  EXPECT_LT(frames.began[0] - start, milliseconds(10));
  EXPECT_LE(total, ms_since(start));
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

// The loop paces the frames; the clock, ticked on its own, never waits.
TEST(FrameClock, MeasuresWithoutWaiting) {
  FrameClock clock;
  int total = 0;
  for (int tick = 0; tick < 30; ++tick) {
    total += clock.tick();
  }
  // Paced at the cap, thirty ticks would take half a second.
  EXPECT_LT(total, 250);
}

TEST(FrameClock, AfterAStallTheLoopStartsTheScheduleAfresh) {
  const PacedRun frames = run(4, 2, [] { std::this_thread::sleep_for(milliseconds(100)); });
  EXPECT_GE(frames.ticks[2], 100);
  // No burst of frames to catch up: the next waits a whole period.
  EXPECT_GE(frames.began[3] - frames.began[2], milliseconds(16));
}

}  // namespace
}  // namespace murk
