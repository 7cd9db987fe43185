#include "world/level.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "world/map.hpp"

namespace murk {
namespace {

struct MusicCalls {
  std::vector<int> levels;
  StartMusic starter() {
    return [this](int level) { levels.push_back(level); };
  }
};

TEST(SpawnExit, PutsTheExitOnAFreeTileCentre) {
  Rng rng(7);
  for (int i = 0; i < 200; ++i) {
    GameState state;
    spawn_exit(state, rng);
    ASSERT_TRUE(state.exit_pos);
    EXPECT_EQ(std::fmod(state.exit_pos->x - 32.0, TILE), 0.0);
    EXPECT_EQ(std::fmod(state.exit_pos->y - 32.0, TILE), 0.0);
    EXPECT_FALSE(is_wall(state.exit_pos->x, state.exit_pos->y));
  }
}

TEST(ExitTest, ReachIsStrictlyUnder32Units) {
  struct Case {
    double exit_x;
    bool advances;
  };
  for (const Case c : {Case{224.0 + 32.0, false}, Case{224.0 + 31.999, true},
                       Case{224.0 - 32.0, false}, Case{224.0, true}}) {
    GameState state;
    state.exit_pos = ExitMarker{c.exit_x, 224.0};
    MusicCalls music;
    test_exit(state, music.starter());
    EXPECT_EQ(state.level, c.advances ? 2 : 1) << c.exit_x;
    EXPECT_EQ(state.exit_pos.has_value(), !c.advances);
  }
}

TEST(ExitTest, NothingWithoutAnExit) {
  GameState state;
  MusicCalls music;
  test_exit(state, music.starter());
  EXPECT_EQ(state.level, 1);
  EXPECT_TRUE(music.levels.empty());
}

TEST(AdvanceLevel, ResetsKillsRaisesDifficultyAndStartsTheTrack) {
  GameState state;
  state.killed_monsters = 17;
  state.exit_pos = ExitMarker{224.0, 224.0};
  state.player.bullets.push_back({1.0, 2.0, 3.0});
  state.enemies.push_back({100.0, 100.0, 5});
  state.last_spawn_time = 42.0;
  MusicCalls music;
  advance_level(state, music.starter());
  EXPECT_EQ(state.level, 2);
  EXPECT_EQ(state.killed_monsters, 0);
  EXPECT_FALSE(state.exit_pos);
  EXPECT_EQ(state.enemy_base_health, 60);
  EXPECT_EQ(state.enemy_base_speed, 60);
  EXPECT_EQ(state.spawn_interval, 4.5);
  EXPECT_EQ(music.levels, std::vector<int>{2});
  // What the advance leaves alone.
  EXPECT_EQ(state.player.bullets.size(), 1u);
  EXPECT_EQ(state.enemies.size(), 2u);
  EXPECT_EQ(state.enemies[1].health, 5);
  EXPECT_EQ(state.last_spawn_time, 42.0);
  EXPECT_EQ(state.player.health, 100.0);
}

TEST(AdvanceLevel, IntervalFallsByHalfSecondsToAFloorOfOne) {
  GameState state;
  MusicCalls music;
  const double expected[] = {5.0, 4.5, 4.0, 3.5, 3.0, 2.5, 2.0, 1.5, 1.0, 1.0, 1.0};
  for (int level = 1; level <= 11; ++level) {
    EXPECT_EQ(state.level, level);
    EXPECT_EQ(state.spawn_interval, expected[level - 1]) << "level " << level;
    advance_level(state, music.starter());
  }
  state.spawn_interval = 1.4;
  advance_level(state, music.starter());
  EXPECT_EQ(state.spawn_interval, 1.0);
}

}  // namespace
}  // namespace murk
