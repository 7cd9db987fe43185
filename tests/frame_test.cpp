/*
 * Runs whole frames through run_frame against a platform played by the test, and checks the order
 * of a frame's steps by what they leave in the state, the text output and the picture. Each test
 * sets up the game, the held keys, the queued commands or the clock, then calls run() once.
 */
#include "app/game.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "support/fixture_folder.hpp"
#include "support/surface.hpp"

namespace murk {
namespace {

using test::pixel;

// The platform as the frame sees it, played by the test.
struct FakePlatform {
  // Fixed at 16 ms, so movement can be worked out exactly: W moves the player 2.4 units, from
  // 224.00 to 226.40.
  int ms = 16;
  double now = 1000.0;
  HeldKeys keys;
  std::vector<Command> events;
  int toggles = 0;
  int presents = 0;

  int tick() { return ms; }
  double fps() const { return 60.0; }
  double wall_clock() const { return now; }
  HeldKeys held_keys() const { return keys; }
  void drain_events(std::vector<Command>& commands) {
    // Hands each queued command over once; a second frame would find none unless the test queues
    // more.
    commands = events;
    events.clear();
  }
  void toggle_fullscreen(DisplayState& display, std::ostream&) {
    ++toggles;
    display.is_fullscreen = !display.is_fullscreen;
  }
  void present() { ++presents; }
};

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() : folder("frame"), screen(800, 600) {
    game.display = screen.display;
    game.out = &out;
    game.music.folder = folder.path();
    game.music.out = &out;
    // Starts the spawn timer at the fake clock's time, so a spawn falls due only when a test moves
    // now forward.
    game.state.last_spawn_time = platform.now;
  }
  void run() { run_frame(game, platform); }

  test::FixtureFolder folder;
  test::TestDisplay screen;
  std::ostringstream out;
  Game game;
  FakePlatform platform;
};

TEST_F(FrameTest, WritesTheRateThenTheKeysAndPresents) {
  platform.keys.w = true;
  run();
  EXPECT_EQ(out.str(), "FPS: 60.0\nW pressed\nPlayer pos: 226.40, 224.00\n");
  EXPECT_EQ(platform.presents, 1);
  EXPECT_TRUE(game.running);
}

TEST_F(FrameTest, QuitAndSpaceInOneFrameStillFireAndPresent) {
  // Quit comes first on purpose: it must not cut off the commands behind it or the rest of the
  // frame.
  platform.events = {Command::Quit, Command::Fire};
  run();
  EXPECT_FALSE(game.running);
  EXPECT_EQ(game.state.player.bullets.size(), 1u);
  EXPECT_EQ(platform.presents, 1);
  EXPECT_EQ(pixel(game.display.screen, 405, 300), RED);  // its indicator was drawn
}

TEST_F(FrameTest, TwoTogglesInOneFrameLeaveTheMode) {
  platform.events = {Command::ToggleFullscreen, Command::ToggleFullscreen};
  run();
  EXPECT_EQ(platform.toggles, 2);
  EXPECT_FALSE(game.display.is_fullscreen);
}

TEST_F(FrameTest, TheFrameOfDeathFinishesItsSteps) {
  // The monster stands on the player, so its damage takes the last 0.01 of health within this
  // frame.
  game.state.enemies = {{224.0, 224.0, 50}};
  game.state.player.health = 0.01;
  platform.now += 5.5;  // a spawn attempt is due
  run();
  EXPECT_FALSE(game.running);
  EXPECT_LT(game.state.player.health, 0.0);
  EXPECT_EQ(game.state.enemies.size(), 2u);
  EXPECT_EQ(platform.presents, 1);
}

TEST_F(FrameTest, TheFifteenthKillPlacesTheExitInTheSameFrame) {
  game.state.killed_monsters = 14;
  game.state.enemies = {{230.0, 224.0, 25}};
  platform.events = {Command::Fire};
  run();
  EXPECT_EQ(game.state.killed_monsters, 15);
  EXPECT_TRUE(game.state.exit_pos);
}

TEST_F(FrameTest, AnAdvanceTakesEffectWithinItsFrame) {
  game.state.killed_monsters = 15;
  game.state.exit_pos = ExitMarker{224.0, 224.0};
  game.state.enemies = {{230.0, 224.0, 25}, {600.0, 600.0, 50}};
  // The shot is already in flight beside the weak monster. Its kill leaves a count of 1, which
  // holds only if the level advances and resets the count before the shots are resolved.
  game.state.player.bullets = {{224.0, 224.0, 0.0}};
  platform.now += 4.7;  // past the new interval, short of the old
  run();
  EXPECT_EQ(game.state.level, 2);
  EXPECT_EQ(game.state.killed_monsters, 1);  // the kill counts toward the new level
  EXPECT_EQ(game.state.enemies.size(), 2u);  // one killed, one spawned
  EXPECT_EQ(game.state.enemies.back().health, 70);
  // The survivor moves at the new level's speed, 70 * 0.016 = 1.12 units along the diagonal, or
  // about 0.79 in x.
  EXPECT_EQ(game.state.enemies[0].x, 600.0 - (376.0 / std::hypot(376.0, 376.0)) * 70 * 0.016);
  // This corner lies past the sixty wall columns, where the picture would otherwise be black, so
  // the wash shows by itself.
  EXPECT_EQ(pixel(game.display.screen, 799, 599), (Color{50, 0, 0}));  // washed red
  EXPECT_NE(out.str().find("No .mp3 or .wav files found in Murkhollow folder\n"),
            std::string::npos);
  EXPECT_TRUE(game.music.status.music_load_error);
}

}  // namespace
}  // namespace murk
