#include "sim/enemies.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/states.hpp"
#include "world/map.hpp"

namespace murk {
namespace {

using test::with_enemies;

TEST(UpdateEnemies, StepsStraightTowardThePlayer) {
  GameState state;  // the first monster at (672, 352), about 466 units away
  update_enemies(state, 0.1);
  const double dx = 224.0 - 672.0, dy = 224.0 - 352.0, d = std::hypot(dx, dy);
  EXPECT_DOUBLE_EQ(state.enemies[0].x, 672.0 + dx / d * 5.0);
  EXPECT_DOUBLE_EQ(state.enemies[0].y, 352.0 + dy / d * 5.0);
  EXPECT_EQ(state.player.health, 100.0);
}

TEST(UpdateEnemies, SpeedFollowsTheLevelAndTheBase) {
  GameState state = with_enemies({{524.0, 224.0 + 64 * 4, 70}});
  state.player.y = 224.0 + 64 * 4;  // open row 7, nothing between
  state.player.x = 224.0;
  state.level = 3;
  state.enemy_base_speed = 70;
  update_enemies(state, 0.5);
  EXPECT_DOUBLE_EQ(state.enemies[0].x, 524.0 - 45.0);  // 90 units per second
}

TEST(UpdateEnemies, APillarInTheWayHoldsTheMonsterBack) {
  // The step would put the centre inside pillar (8, 3).
  GameState state = with_enemies({{578.0, 224.0, 50}});
  update_enemies(state, 0.1);
  EXPECT_EQ(state.enemies[0].x, 578.0);
  EXPECT_EQ(state.enemies[0].y, 224.0);
}

TEST(UpdateEnemies, WithinStopDistanceStaysButDrains) {
  GameState state = with_enemies({{234.0, 224.0, 50}, {224.0, 230.0, 50}, {250.0, 224.0, 50}});
  update_enemies(state, 1.0);
  EXPECT_EQ(state.enemies[0].x, 234.0);  // exactly 10 away does not move
  EXPECT_EQ(state.enemies[1].y, 230.0);
  EXPECT_LT(state.enemies[2].x, 250.0);
  EXPECT_DOUBLE_EQ(state.player.health, 85.0);  // three in range, 5 each per second
}

TEST(UpdateEnemies, ContactRangeIsStrict) {
  GameState state = with_enemies({{256.0, 224.0, 50}});
  update_enemies(state, 0.0);
  EXPECT_EQ(state.player.health, 100.0);
  state.enemies[0].x = 255.9;
  update_enemies(state, 1.0);
  EXPECT_EQ(state.player.health, 95.0);
}

TEST(UpdateEnemies, HealthIsNotClamped) {
  GameState state = with_enemies({{224.0, 224.0, 50}});
  state.player.health = 1.0;
  update_enemies(state, 1.0);
  EXPECT_EQ(state.player.health, -4.0);
}

TEST(SpawnEnemy, AppendsAtAFreeTileCentreWithTheLevelsHealth) {
  GameState state;
  state.level = 3;
  state.enemy_base_health = 70;
  Rng rng(3);
  spawn_enemy(state, rng);
  ASSERT_EQ(state.enemies.size(), 2u);
  const Enemy& e = state.enemies.back();
  EXPECT_EQ(e.health, 90);
  EXPECT_EQ(std::fmod(e.x - 32.0, TILE), 0.0);
  EXPECT_EQ(std::fmod(e.y - 32.0, TILE), 0.0);
  EXPECT_FALSE(is_wall(e.x, e.y));
}

TEST(SpawnTimer, StrictlyAfterTheIntervalAndRestartedEvenAtTheCap) {
  GameState state;
  Rng rng(1);
  state.last_spawn_time = 100.0;
  run_spawn_timer(state, 105.0, rng);  // exactly the interval: not yet
  EXPECT_EQ(state.enemies.size(), 1u);
  EXPECT_EQ(state.last_spawn_time, 100.0);
  run_spawn_timer(state, 105.01, rng);
  EXPECT_EQ(state.enemies.size(), 2u);
  EXPECT_EQ(state.last_spawn_time, 105.01);

  state.enemies.resize(MONSTER_CAP, Enemy{96.0, 96.0, 50});
  run_spawn_timer(state, 111.0, rng);
  EXPECT_EQ(state.enemies.size(), 10u);
  EXPECT_EQ(state.last_spawn_time, 111.0);

  state.enemies.pop_back();
  run_spawn_timer(state, 117.0, rng);
  EXPECT_EQ(state.enemies.size(), 10u);
}

TEST(SpawnEnemy, PicksEveryFreeTileUniformly) {
  GameState state;
  Rng rng(11);
  std::vector<int> hits(MAP_COLS * MAP_ROWS, 0);
  const int draws = 534 * 200;
  for (int i = 0; i < draws; ++i) {
    state.enemies.clear();
    spawn_enemy(state, rng);
    const Enemy& e = state.enemies[0];
    hits[static_cast<int>(e.y) / TILE * MAP_COLS + static_cast<int>(e.x) / TILE] += 1;
  }
  int used = 0;
  for (const int h : hits) {
    if (h > 0) {
      ++used;
      EXPECT_GT(h, 120);
      EXPECT_LT(h, 290);
    }
  }
  EXPECT_EQ(used, 534);
}

}  // namespace
}  // namespace murk
