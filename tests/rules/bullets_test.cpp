#include "sim/bullets.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "support/states.hpp"

namespace murk {
namespace {

using test::with_enemies;

TEST(FireBullet, StartsAtThePlayerWithItsHeading) {
  GameState state;
  state.player.angle = 1.25;
  fire_bullet(state);
  fire_bullet(state);
  ASSERT_EQ(state.player.bullets.size(), 2u);
  EXPECT_EQ(state.player.bullets[1].x, 224.0);
  EXPECT_EQ(state.player.bullets[1].y, 224.0);
  EXPECT_EQ(state.player.bullets[1].angle, 1.25);
}

TEST(WallTestGrid, TruncatesTowardZeroInDoubleArithmetic) {
  struct Case {
    double coordinate;
    bool due;
  };
  const Case cases[] = {
      {10.0, true},
      {19.99, false},
      {20.7, true},
      {0.3, true},
      {-0.7, true},  // truncates to zero
      {-9.5, false},
      {-10.2, true},  // negative multiples count too
      {1e20, true},
      {1e20 + 16384.0, false},  // far beyond any int
      {std::numeric_limits<double>::infinity(), false},
      {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_on_wall_test_grid(c.coordinate), c.due) << c.coordinate;
  }
}

// Flies a shot from the start along heading 0 with the given frame lengths in
// turn; returns the update on which a wall removed it, or 0.
int frames_until_removed(std::initializer_list<double> pattern, int max_frames, double* last_x) {
  GameState state = with_enemies({});
  fire_bullet(state);
  for (int frame = 1; frame <= max_frames; ++frame) {
    const double dt = pattern.begin()[(frame - 1) % pattern.size()];
    const double before = state.player.bullets.front().x;
    update_bullets(state, dt);
    if (state.player.bullets.empty()) {
      *last_x = before + 300 * dt;
      return frame;
    }
    *last_x = state.player.bullets.front().x;
  }
  return 0;
}

TEST(UpdateBullets, SixteenMillisecondFramesAreCaughtInsideThePillar) {
  double x = 0;
  EXPECT_EQ(frames_until_removed({0.016}, 1000, &x), 66);
  EXPECT_NEAR(x, 540.8, 1e-9);
}

TEST(UpdateBullets, AShotThatNeverMeetsAWallTestFliesOnOutOfTheMaze) {
  double x = 0;
  EXPECT_EQ(frames_until_removed({0.016, 0.017, 0.017}, 30000, &x), 0);
  EXPECT_GT(x, 32 * 64 * 10);
}

TEST(UpdateBullets, HitDamagesEveryMonsterInRangeAndSpendsTheShotOnce) {
  GameState state = with_enemies({{254.0, 224.0, 50}, {200.0, 250.0, 50}, {256.0, 224.0, 50}});
  fire_bullet(state);
  update_bullets(state, 0.0);
  EXPECT_TRUE(state.player.bullets.empty());
  EXPECT_EQ(state.enemies[0].health, 25);
  EXPECT_EQ(state.enemies[1].health, 25);
  EXPECT_EQ(state.enemies[2].health, 50);  // exactly 32 away: outside the open square
}

TEST(UpdateBullets, SecondShotIsNotTestedAgainstAMonsterTheFirstKilled) {
  GameState state = with_enemies({{230.0, 224.0, 25}, {600.0, 600.0, 50}});
  fire_bullet(state);
  fire_bullet(state);
  update_bullets(state, 0.0);
  EXPECT_EQ(state.killed_monsters, 1);
  ASSERT_EQ(state.enemies.size(), 1u);
  EXPECT_EQ(state.enemies[0].x, 600.0);
  EXPECT_EQ(state.player.bullets.size(), 1u);
}

TEST(UpdateBullets, FiftyHealthDiesOnTheSecondHitAndCountsOnce) {
  GameState state = with_enemies({{230.0, 224.0, 50}});
  for (int hit = 1; hit <= 2; ++hit) {
    fire_bullet(state);
    update_bullets(state, 0.0);
  }
  EXPECT_TRUE(state.enemies.empty());
  EXPECT_EQ(state.killed_monsters, 1);
}

TEST(UpdateBullets, RemovalsNeitherSkipNorRepeatAShot) {
  // The middle shot sits in a pillar on a grid line and is removed; the ones
  // around it each move exactly once.
  GameState state = with_enemies({});
  state.player.bullets = {{100.5, 100.5, 0.0}, {527.0, 224.0, 0.0}, {100.5, 300.5, 0.0}};
  update_bullets(state, 0.01);
  ASSERT_EQ(state.player.bullets.size(), 2u);
  EXPECT_EQ(state.player.bullets[0].x, 103.5);
  EXPECT_EQ(state.player.bullets[1].x, 103.5);
  EXPECT_EQ(state.player.bullets[1].y, 300.5);
}

TEST(UpdateBullets, PillarsDoNotShieldMonstersBetweenWallTests) {
  // x = 541.5 truncates to 541 and y to 225: no wall test, though inside pillar (8, 3).
  GameState state = with_enemies({{560.0, 230.0, 50}});
  state.player.bullets = {{541.5, 225.5, 0.0}};
  update_bullets(state, 0.0);
  EXPECT_EQ(state.enemies[0].health, 25);
}

TEST(UpdateBullets, OnlyThePositionAfterTheMoveIsTested) {
  GameState state = with_enemies({{300.0, 224.0, 50}});
  state.player.bullets = {{263.0, 224.5, 0.0}};
  update_bullets(state, 70.0 / 300.0);  // from 37 short of the monster to 33 past it
  EXPECT_EQ(state.enemies[0].health, 50);
}

}  // namespace
}  // namespace murk
