/*
 * Draws the HUD onto an in-memory surface and checks it by counting pixels of exact colours and
 * reading the text slots. Tests set the game state and music status, then call draw for the HUD
 * alone or draw_frame for view, HUD and tint together. draw does not clear the surface, so tests
 * that count pixels after a second draw blank it first.
 */
#include "render/hud.hpp"

#include <gtest/gtest.h>

#include "platform/font.hpp"
#include "platform/linux/font_match.hpp"
#include "render/view.hpp"
#include "support/surface.hpp"

namespace murk {
namespace {

using test::count;
using test::pixel;
using test::TestDisplay;

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = TTF_OpenFont(find_font_file("Arial").c_str(), HUD_FONT_SIZE);
    // A fatal assertion returns from a void function, so it can't stand in a constructor.
    ASSERT_NE(font, nullptr) << TTF_GetError();
    hud.font = font;
  }
  void TearDown() override {
    // Drops the HUD's font pointer before the font is closed.
    hud = Hud{};
    TTF_CloseFont(font);
  }

  // Over a black screen, or in a tinted frame over its view.
  void draw(double now = 0.0) { draw_ui(state, music, now, hud, t.display, Tint{}); }
  void draw_frame(DisplayState& display) {
    const Tint tint = level_tint(state);
    draw_3d(state, display, tint);
    draw_ui(state, music, 0.0, hud, display, tint);
  }
  SDL_Surface* screen() { return t.display.screen; }

  TestDisplay t{800, 600};
  GameState state;
  MusicStatus music;
  TTF_Font* font = nullptr;
  Hud hud;
};

TEST_F(HudTest, HealthBarInsideItsFrame) {
  struct Case {
    double health;
    int red_columns_inside;  // between the frame's 2-pixel sides
  };
  // The bar is 2 pixels wide per point of health and starts at x = 20, under the frame: 37.5 gives
  // 75 columns, of which the left side hides 2. At 100 both sides hide 2, leaving 196.
  for (const Case c : {Case{100.0, 196}, Case{37.5, 73}, Case{0.0, 0}, Case{-3.0, 0}}) {
    SDL_FillRect(screen(), nullptr, 0);
    state.player.health = c.health;
    draw();
    EXPECT_EQ(count(screen(), RED, 22, 22, 218, 38), c.red_columns_inside * 16) << c.health;
    // The white frame: 200 by 20 at (20, 20), 2 pixels thick, always drawn.
    EXPECT_EQ(count(screen(), WHITE, 20, 20, 220, 40), 2 * (200 + 20) * 2 - 16) << c.health;
  }
  state.player.health = 37.5;
  SDL_FillRect(screen(), nullptr, 0);
  draw();
  EXPECT_EQ(pixel(screen(), 94, 30), RED);
  EXPECT_EQ(pixel(screen(), 95, 30), BLACK);
}

TEST_F(HudTest, CountersAreYellowTextOnTheirLines) {
  draw();
  for (const int y : {50, 80, 110}) {
    EXPECT_GT(count(screen(), YELLOW, 20, y, 300, y + 28), 50) << y;
  }
  EXPECT_EQ(count(screen(), YELLOW, 0, 140, 800, 600), 0);  // no music line yet
  EXPECT_EQ(count(screen(), YELLOW, 0, 0, 18, 600), 0);
}

TEST_F(HudTest, TextIsRenderedAgainOnlyWhenItChanges) {
  state.player.bullets.resize(3, Bullet{0, 0, 0});
  draw();
  const SDL_Surface* bullets = hud.lines[0].surface.get();
  const SDL_Surface* level = hud.lines[1].surface.get();
  EXPECT_EQ(hud.lines[0].text, "Bullets: 3");
  EXPECT_EQ(hud.lines[2].text, "Killed: 0/15");
  state.player.bullets.pop_back();
  state.killed_monsters = 17;
  draw();
  EXPECT_EQ(hud.lines[0].text, "Bullets: 2");
  EXPECT_NE(hud.lines[0].surface.get(), bullets);
  // The level text is unchanged, so its slot keeps the same surface.
  EXPECT_EQ(hud.lines[1].surface.get(), level);
  EXPECT_EQ(hud.lines[2].text, "Killed: 17/15");
}

TEST_F(HudTest, MusicErrorShowsInRedForTenSecondsThenTheLineIsEmpty) {
  music.music_load_error = "No .mp3 or .wav files found in Murkhollow folder";
  music.music_error_time = 100.0;
  draw(109.99);
  EXPECT_GT(count(screen(), RED, 20, 140, 800, 170), 100);
  SDL_FillRect(screen(), nullptr, 0);
  // The limit is exclusive: at exactly ten seconds the message is gone.
  draw(110.0);
  EXPECT_EQ(count(screen(), RED, 20, 140, 800, 170), 0);
  EXPECT_EQ(count(screen(), YELLOW, 20, 140, 800, 170), 0);
}

TEST_F(HudTest, PlayingTrackNamedInYellow) {
  music.music_file = "creepy_music.mp3";
  draw();
  EXPECT_EQ(hud.lines[3].text, "Playing: creepy_music.mp3");
  EXPECT_GT(count(screen(), YELLOW, 20, 140, 800, 170), 100);
}

TEST_F(HudTest, RedWashFromLevelTwoCoversTheHudToo) {
  state.level = 1;
  draw_frame(t.display);
  EXPECT_EQ(pixel(screen(), 20, 20), WHITE);
  EXPECT_EQ(pixel(screen(), 700, 500), BLACK);
  state.level = 2;
  draw_frame(t.display);
  // Red covers 50 parts in 255: white keeps 205 of green and blue, black gains 50 of red, and pure
  // red stays as it was.
  EXPECT_EQ(pixel(screen(), 20, 20), (Color{255, 205, 205}));
  EXPECT_EQ(pixel(screen(), 30, 30), (Color{255, 0, 0}));
  EXPECT_EQ(pixel(screen(), 700, 500), (Color{50, 0, 0}));
  EXPECT_EQ(pixel(screen(), 799, 599), (Color{50, 0, 0}));
}

TEST_F(HudTest, WashCoversAFullScreenSurface) {
  TestDisplay big(1920, 1080);
  state.level = 3;
  draw_frame(big.display);
  // The far corner is reached only if the wash takes its size from the surface.
  EXPECT_EQ(pixel(big.display.screen, 1919, 1079), (Color{50, 0, 0}));
}

}  // namespace
}  // namespace murk
