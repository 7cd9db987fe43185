#include "app/game.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "support/fixture_folder.hpp"
#include "support/scripted_platform.hpp"
#include "support/surface.hpp"

namespace murk {
namespace {

using test::pixel;

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() : folder("frame"), screen(800, 600) {
    game.display = screen.display;
    start_game(game, platform, {.out = &out, .music_folder = folder.path()});
    out.str("");  // the empty folder's music failure
  }
  void run() { run_frame(game, platform); }

  test::FixtureFolder folder;
  test::TestDisplay screen;
  std::ostringstream out;
  Game game;
  test::ScriptedPlatform platform;
};

TEST_F(FrameTest, StartingAGameResetsTheWorldAndStartsTheLevelOneTrack) {
  game.state.level = 3;
  game.state.player.x = 600.0;
  game.state.enemies.clear();
  game.music.status.music_file = "creepy_music.mp3";
  platform.now = 2000.0;
  start_game(game, platform, {.out = &out, .music_folder = folder.path(), .seed = 7});
  EXPECT_EQ(game.state.level, 1);
  EXPECT_EQ(game.state.player.x, 224.0);
  EXPECT_EQ(game.state.enemies.size(), 1u);
  EXPECT_EQ(game.state.last_spawn_time, 2000.0);
  EXPECT_EQ(game.rng, Rng(7));
  // The empty folder's failure, at the same moment.
  EXPECT_EQ(out.str(), "No .mp3 or .wav files found in Murkhollow folder\n");
  EXPECT_EQ(game.music.status.music_error_time, 2000.0);
  EXPECT_FALSE(game.music.status.music_file);
}

TEST_F(FrameTest, WritesTheRateThenTheKeysAndPresents) {
  platform.keys.w = true;
  run();
  EXPECT_EQ(out.str(), "FPS: 60.0\nW pressed\nPlayer pos: 226.40, 224.00\n");
  EXPECT_EQ(platform.presents, 1);
  EXPECT_TRUE(game.running);
}

TEST_F(FrameTest, QuitAndSpaceInOneFrameStillFireAndPresent) {
  platform.events = {Command::Quit, Command::Fire};
  run();
  EXPECT_FALSE(game.running);
  EXPECT_EQ(game.state.player.bullets.size(), 1u);
  EXPECT_EQ(platform.presents, 1);
  EXPECT_EQ(pixel(game.display.screen, 405, 300), RED);  // its indicator was drawn
}

// Buffers that take turns, as on Wayland: each drain points the display at
// the other one, and the frame must be drawn into that one, not into the
// buffer the display server may still be showing.
TEST_F(FrameTest, DrawsIntoTheSurfaceTheDrainHandsOut) {
  struct TakingTurns : test::ScriptedPlatform {
    test::TestDisplay buffers[2]{{800, 600}, {800, 600}};
    int next = 0;
    std::vector<SDL_Surface*> drawn;  // what the display pointed at when presented
    DisplayState* display = nullptr;
    void drain_events(std::vector<Command>& commands, DisplayState& d) {
      ScriptedPlatform::drain_events(commands, d);
      d = buffers[next].display;
      next = 1 - next;
      display = &d;
    }
    void present() { drawn.push_back(display->screen); }
  } turns;
  static_assert(FramePlatform<TakingTurns>);
  for (int frame = 0; frame < 2; ++frame) {
    run_frame(game, turns);
    const SDL_Surface* buffer = turns.buffers[frame].surface.get();
    EXPECT_EQ(turns.drawn.back(), buffer);
    EXPECT_EQ(pixel(buffer, 30, 30), RED) << "frame " << frame << " missed its buffer";
  }
  EXPECT_EQ(pixel(screen.display.screen, 30, 30), BLACK);
}

TEST_F(FrameTest, TwoTogglesInOneFrameLeaveTheMode) {
  platform.events = {Command::ToggleFullscreen, Command::ToggleFullscreen};
  run();
  EXPECT_EQ(platform.toggles, 2);
  EXPECT_FALSE(game.display.is_fullscreen);
}

// A browser answers F later, and leaves full screen on its own: the line
// comes with the answer, at the size the drain already gave the display.
TEST_F(FrameTest, AModeAnsweredLaterIsReportedAsItStandsNow) {
  game.display.is_fullscreen = true;
  set_display(game.display, screen.display.screen, 1920, 1080);
  platform.events = {Command::DisplayModeChanged};
  run();
  EXPECT_EQ(out.str(), "FPS: 60.0\nScreen mode: Fullscreen, Resolution: 1920x1080\n");
  EXPECT_EQ(platform.toggles, 0);
}

TEST_F(FrameTest, TheFrameOfDeathFinishesItsSteps) {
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
  game.state.player.bullets = {{224.0, 224.0, 0.0}};
  platform.now += 4.7;  // past the new interval, short of the old
  run();
  EXPECT_EQ(game.state.level, 2);
  EXPECT_EQ(game.state.killed_monsters, 1);  // the kill counts toward the new level
  EXPECT_EQ(game.state.enemies.size(), 2u);  // one killed, one spawned
  EXPECT_EQ(game.state.enemies.back().health, 70);
  EXPECT_EQ(game.state.enemies[0].x, 600.0 - (376.0 / std::hypot(376.0, 376.0)) * 70 * 0.016);
  EXPECT_EQ(pixel(game.display.screen, 799, 599), (Color{50, 0, 0}));  // washed red
  EXPECT_NE(out.str().find("No .mp3 or .wav files found in Murkhollow folder\n"),
            std::string::npos);
  EXPECT_TRUE(game.music.status.music_load_error);
}

TEST_F(FrameTest, ALostSoundOutputIsToldAndTheLevelsTrackPlaysOnItsReturn) {
  folder.add_track("creepy_music.mp3", "creepy_music.mp3");
  folder.add_track("static_sound.mp3", "static_sound.mp3");
  start_game(game, platform, {.out = &out, .music_folder = folder.path()});
  ASSERT_TRUE(Mix_PlayingMusic());
  const auto told = [this] {
    std::string lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("FPS: ")) {
        lines += line + "\n";
      }
    }
    out.str("");
    return lines;
  };
  const std::string lost = std::string(SOUND_OUTPUT_LOST) + "\n";
  const TextSlot& music_line = game.hud.lines[3];
  told();

  platform.events = {Command::SoundOutputLost};
  run();
  EXPECT_EQ(told(), lost);
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_EQ(music_line.text, SOUND_OUTPUT_LOST);
  EXPECT_EQ(music_line.color, RED);

  // Past the message's ten seconds, the level advances while the output is
  // still away: its track waits, and the loss is told again.
  game.state.killed_monsters = 15;
  game.state.exit_pos = ExitMarker{224.0, 224.0};
  platform.now += 12.0;
  run();
  EXPECT_EQ(game.state.level, 2);
  EXPECT_EQ(told(), lost);
  EXPECT_EQ(music_line.text, SOUND_OUTPUT_LOST);

  platform.events = {Command::SoundOutputBack};
  run();
  EXPECT_EQ(told(), "Playing music: " + (folder.path() / "static_sound.mp3").string() + "\n");
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_EQ(music_line.text, "Playing: static_sound.mp3");
  EXPECT_EQ(music_line.color, YELLOW);
  stop_music(game.music);
}

}  // namespace
}  // namespace murk
