/*
 * Draws the HUD with a real font onto an off-screen display and checks the result by pixel counts,
 * single pixels, and the texts and surfaces the Hud keeps for its lines. The fixture holds the
 * game state, the music status and the Hud; a test changes these, draws, and looks at the screen.
 * Drawing does not start from a cleared screen, so tests that count pixels after a second draw
 * clear it first. The last test leaves the Hud aside and compares the text drawing beneath it with
 * SDL's own blit.
 */
#include "render/hud.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/font.hpp"
#include "platform/linux/font_match.hpp"
#include "render/canvas.hpp"
#include "render/text.hpp"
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
    ASSERT_NE(font, nullptr) << TTF_GetError();
    hud.font = font;
  }
  void TearDown() override {
    // Drops the rendered lines and the font pointer before the font is closed, so that the Hud
    // never holds a closed font.
    hud = Hud{};
    TTF_CloseFont(font);
  }

  // Over a black screen, or in a tinted frame over its view.
  void draw(double now = 0.0) { draw_ui(state, music, now, hud, t.display, Tint{}); }
  // The view comes first because the HUD lies over it, and both get the same tint. The display is
  // a parameter so that a test can use another size than the fixture's.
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
  // The bar is two pixels wide per point of health and the frame hides its first two columns: 37.5
  // gives 75 columns, 73 of them visible. A full bar also loses two on the right, leaving 196.
  // Sixteen rows lie between the frame's top and bottom.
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
  // Starting at column 20, 75 columns end at 94.
  EXPECT_EQ(pixel(screen(), 94, 30), RED);
  EXPECT_EQ(pixel(screen(), 95, 30), BLACK);
}

TEST_F(HudTest, CountersAreYellowTextOnTheirLines) {
  draw();
  for (const int y : {50, 80, 110}) {
    // A loose lower bound, since the exact count depends on the font's glyphs.
    EXPECT_GT(count(screen(), YELLOW, 20, y, 300, y + 28), 50) << y;
  }
  EXPECT_EQ(count(screen(), YELLOW, 0, 140, 800, 600), 0);  // no music line yet
  EXPECT_EQ(count(screen(), YELLOW, 0, 0, 18, 600), 0);
}

TEST_F(HudTest, TextIsRenderedAgainOnlyWhenItChanges) {
  state.player.bullets.resize(3, Bullet{0, 0, 0});
  draw();
  // The surface addresses show whether a line was rendered again: the level line must keep its
  // surface, while the bullet line must get a new one.
  const SDL_Surface* bullets = hud.lines[0].surface.get();
  const SDL_Surface* level = hud.lines[1].surface.get();
  EXPECT_EQ(hud.lines[0].text, "Bullets: 3");
  EXPECT_EQ(hud.lines[2].text, "Killed: 0/15");
  state.player.bullets.pop_back();
  state.killed_monsters = 17;
  draw();
  EXPECT_EQ(hud.lines[0].text, "Bullets: 2");
  EXPECT_NE(hud.lines[0].surface.get(), bullets);
  EXPECT_EQ(hud.lines[1].surface.get(), level);
  // The count is shown as it is, even past the quota of 15.
  EXPECT_EQ(hud.lines[2].text, "Killed: 17/15");
}

TEST_F(HudTest, MusicErrorShowsInRedForTenSecondsThenTheLineIsEmpty) {
  music.music_load_error = "No .mp3 or .wav files found in Murkhollow folder";
  music.music_error_time = 100.0;
  // The error set at 100.0 lasts up to, but not including, 110.0.
  draw(109.99);
  EXPECT_GT(count(screen(), RED, 20, 140, 800, 170), 100);
  // Without this the first message would still be on the screen and be counted.
  SDL_FillRect(screen(), nullptr, 0);
  draw(110.0);
  EXPECT_EQ(count(screen(), RED, 20, 140, 800, 170), 0);
  EXPECT_EQ(count(screen(), YELLOW, 20, 140, 800, 170), 0);
}

TEST_F(HudTest, PlayingTrackNamedInYellow) {
  music.music_file = "creepy_music.mp3";
  draw();
  // The music line comes fourth, after bullets, level and kills.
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
  // The wash takes white's green and blue down to 205, leaves the full red of the health bar
  // unchanged, and lifts black to 50 of red.
  EXPECT_EQ(pixel(screen(), 20, 20), (Color{255, 205, 205}));
  EXPECT_EQ(pixel(screen(), 30, 30), (Color{255, 0, 0}));
  EXPECT_EQ(pixel(screen(), 700, 500), (Color{50, 0, 0}));
  EXPECT_EQ(pixel(screen(), 799, 599), (Color{50, 0, 0}));
}

TEST_F(HudTest, WashCoversAFullScreenSurface) {
  TestDisplay big(1920, 1080);
  state.level = 3;
  draw_frame(big.display);
  // The last pixel of a larger screen shows that the wash follows the surface's size.
  EXPECT_EQ(pixel(big.display.screen, 1919, 1079), (Color{50, 0, 0}));
}

// The text copied from its blend over a plain colour must leave the bytes
// SDL's own blend leaves, over whatever lies under it; a cached blend must
// never be copied over another colour, nor outlive its text.
TEST_F(HudTest, TextGivesSdlsBlendOverPlainAndMixedBackgrounds) {
  struct Case {
    const char* what;
    const char* text;
    Color under;
    // Only the sign and zero matter: 0 puts the stray pixel at the text's top left corner, a
    // positive value at its bottom right.
    int stray_x;  // one pixel of another colour here under the text, or -1
    SDL_Rect clip;
  };
  const SDL_Rect whole{0, 0, 800, 600};
  const Case cases[] = {
      {"black", "Killed: 3/15", BLACK, -1, whole},
      {"black again, from the cache", "Killed: 3/15", BLACK, -1, whole},
      {"grey, not black's copy", "Killed: 3/15", GRAY, -1, whole},
      {"a stray pixel at the far corner", "Killed: 3/15", GRAY, 1, whole},
      {"a stray pixel at the near corner", "Killed: 3/15", GRAY, 0, whole},
      {"a new text over the old colour", "Killed: 4/15", GRAY, -1, whole},
      {"washed red", "Killed: 4/15", {50, 0, 0}, -1, whole},
      {"partly outside the clip", "Killed: 4/15", BLACK, -1, {0, 0, 60, 600}},
      {"outside the clip", "Killed: 4/15", BLACK, -1, {500, 0, 60, 600}},
  };
  // One slot serves all the cases, so their order matters: each case meets whatever the one before
  // left cached.
  TextSlot slot;
  for (const Case& c : cases) {
    render_text(font, slot, c.text, YELLOW);
    ASSERT_NE(slot.surface, nullptr);
    auto ours = test::make_surface(800, 600);
    auto sdls = test::make_surface(800, 600);
    const int x = 40;
    const int y = 80;
    for (SDL_Surface* s : {ours.get(), sdls.get()}) {
      SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.under.r, c.under.g, c.under.b));
      if (c.stray_x >= 0) {
        const int w = slot.surface->w;
        const int h = slot.surface->h;
        fill_rect(s, c.stray_x == 0 ? x : x + w - 1, c.stray_x == 0 ? y : y + h - 1, 1, 1, RED);
      }
      // Set after the fills, so that both surfaces have the same background outside the clip too.
      // The text starts at 40, so a clip ending at 60 cuts it after 20 columns.
      SDL_SetClipRect(s, &c.clip);
    }
    blit_text(ours.get(), slot, x, y);
    SDL_Rect where{x, y, 0, 0};
    SDL_BlitSurface(slot.surface.get(), nullptr, sdls.get(), &where);
    EXPECT_EQ(std::memcmp(ours->pixels, sdls->pixels, static_cast<std::size_t>(ours->pitch) * 600),
              0)
        << c.what;
    // The text does show: some of it is plain yellow.
    if (c.clip.w == 800) {
      // Skipped for the narrow clips, one of which may hide the text entirely.
      EXPECT_GT(count(ours.get(), YELLOW, x, y, x + slot.surface->w, y + slot.surface->h), 0)
          << c.what;
    }
  }
}

}  // namespace
}  // namespace murk
