#include "sim/player_movement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace murk {
namespace {

constexpr double PI = 3.14159265358979323846;

struct Mover {
  GameState state;
  std::ostringstream out;
  int advances = 0;
  void move(HeldKeys keys, double dt) {
    move_player(state, keys, dt, out, [this](int) { ++advances; });
  }
};

TEST(MovePlayer, StepForwardFromTheStart) {
  Mover m;
  m.move({.w = true}, 0.02);
  EXPECT_EQ(m.state.player.x, 227.0);
  EXPECT_EQ(m.state.player.y, 224.0);
  EXPECT_EQ(m.out.str(), "W pressed\nPlayer pos: 227.00, 224.00\n");
}

TEST(MovePlayer, WalkingNorthStopsInFrontOfThePillar) {
  Mover m;
  m.state.player.angle = -PI / 2;
  const double step = 150 * 0.016;
  for (int frame = 0; frame < 100; ++frame) {
    m.move({.w = true}, 0.016);
  }
  // The pillar's south face is at y = 192; the probe reaches 16 units ahead.
  EXPECT_GE(m.state.player.y, 192.0 + 16.0);
  EXPECT_LT(m.state.player.y, 192.0 + 16.0 + step);
}

TEST(MovePlayer, BlockedStepStillEchoesTheKey) {
  Mover m;
  m.state.player.angle = -PI / 2;
  m.state.player.y = 209.0;
  m.move({.w = true}, 0.02);
  EXPECT_EQ(m.state.player.y, 209.0);
  EXPECT_EQ(m.out.str(), "W pressed\n");
}

TEST(MovePlayer, KeysRunInOrderAndOppositesCancel) {
  Mover m;
  m.move({.w = true, .s = true, .a = true, .d = true}, 0.02);
  EXPECT_EQ(m.out.str(),
            "W pressed\nPlayer pos: 227.00, 224.00\nS pressed\nPlayer pos: 224.00, 224.00\n"
            "A pressed\nD pressed\n");
  EXPECT_NEAR(m.state.player.x, 224.0, 1e-9);
  EXPECT_NEAR(m.state.player.angle, 0.0, 1e-12);
}

TEST(MovePlayer, WalkingUsesTheHeadingFromBeforeTheTurn) {
  Mover m;
  m.move({.w = true, .d = true}, 0.1);
  EXPECT_EQ(m.state.player.y, 224.0);
  EXPECT_EQ(m.state.player.x, 239.0);
  EXPECT_DOUBLE_EQ(m.state.player.angle, 0.2);
}

TEST(MovePlayer, HeadingIsNeverWrapped) {
  Mover m;
  for (int frame = 0; frame < 100; ++frame) {
    m.move({.d = true}, 0.1);
  }
  EXPECT_NEAR(m.state.player.angle, 20.0, 1e-9);
}

TEST(Probe, OnlyTheFourAxisPointsAreTested) {
  struct Case {
    double x, y;
    bool free;
  };
  const Case cases[] = {
      {263.0, 200.0, true},   // the diagonal corner of pillar (3, 2) is not probed
      {240.0, 200.0, false},  // north probe inside the pillar
      {224.0, 208.0, true},   // a probe on the pillar's face lies in the tile south of it
      {224.0, 207.9, false}, {80.0, 80.0, true},  // 16 units from the border's faces
      {79.9, 80.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_free_for_player(c.x, c.y), c.free) << c.x << ", " << c.y;
  }
}

TEST(Probe, NoSqueezingBetweenTheCornerTouchingPillars) {
  // Pillars (11, 16) and (12, 15) meet at (768, 1024).
  for (double dx = -40; dx <= 40; dx += 0.5) {
    for (double dy = -40; dy <= 40; dy += 0.5) {
      if (std::abs(dx) < 16 || std::abs(dy) < 16) {
        EXPECT_FALSE(is_free_for_player(768 + dx, 1024 + dy)) << dx << ", " << dy;
      }
    }
  }
}

TEST(MovePlayer, ALongFrameCanStepAcrossAPillar) {
  Mover m;
  m.state.player.x = 480.0;  // pillar (8, 3) spans x 512 to 576
  m.move({.w = true}, 1.0);
  EXPECT_EQ(m.state.player.x, 630.0);
}

TEST(MovePlayer, TheOuterRingIsNeverCrossed) {
  Mover m;
  m.state.player.x = 100.0;
  m.state.player.angle = PI;
  m.move({.w = true}, 5.0);
  EXPECT_EQ(m.state.player.x, 100.0);
}

TEST(MovePlayer, ExitTestRunsWithNoKeyHeld) {
  Mover m;
  m.state.exit_pos = ExitMarker{240.0, 224.0};
  m.move({}, 0.016);
  EXPECT_EQ(m.advances, 1);
  EXPECT_EQ(m.state.level, 2);
}

TEST(MovePlayer, AStepComesBeforeTheExitTest) {
  Mover m;
  m.state.exit_pos = ExitMarker{224.0 - 31.0, 224.0};
  m.move({.w = true}, 0.02);  // three units east: 34 from the exit
  EXPECT_EQ(m.advances, 0);
}

}  // namespace
}  // namespace murk
