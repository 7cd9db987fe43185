// The washed frame is drawn in washed colours rather than washed afterwards;
// the picture must be the one a plain drawing and a wash over it give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/font.hpp"
#include "platform/linux/font_match.hpp"
#include "render/canvas.hpp"
#include "render/hud.hpp"
#include "render/ray_caster.hpp"
#include "render/view.hpp"
#include "support/surface.hpp"

namespace murk {
namespace {

using test::make_surface;
using test::pixel;
using test::TestDisplay;

// Both surfaces must have the same size and four bytes per pixel. Each row is found by its
// surface's own pitch and only the picture's bytes are compared, so padding at the row ends has no
// say.
bool same_pixels(const SDL_Surface* a, const SDL_Surface* b) {
  for (int y = 0; y < a->h; ++y) {
    const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
    const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
    if (std::memcmp(ra, rb, static_cast<std::size_t>(a->w) * 4) != 0) {
      return false;
    }
  }
  return true;
}

// The largest difference in any channel between two surfaces, over rows
// from y0 down.
int largest_step(const SDL_Surface* a, const SDL_Surface* b, int y0) {
  int worst = 0;
  // Starting at y0 lets a caller leave out the rows of the HUD.
  for (int y = y0; y < a->h; ++y) {
    for (int x = 0; x < a->w; ++x) {
      const Color p = pixel(a, x, y);
      const Color q = pixel(b, x, y);
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  }
  return worst;
}

// Holds the font and the two ways to make a washed frame: draw_frame passes the level's tint to
// both drawing steps, while draw_plain draws in plain colours and washes the finished screen.
class TintedFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = TTF_OpenFont(find_font_file("Arial").c_str(), HUD_FONT_SIZE);
    ASSERT_NE(font, nullptr) << TTF_GetError();
  }
  void TearDown() override { TTF_CloseFont(font); }

  // The frame's two drawing steps, as the game runs them.
  void draw_frame(const GameState& state, const MusicStatus& music, DisplayState& display) {
    // A new Hud for each frame, so no text cached for one picture can slip into another; it is
    // also gone before TearDown closes the font.
    Hud hud{font, {}};
    const Tint tint = level_tint(state);
    draw_3d(state, display, tint);
    draw_ui(state, music, 0.0, hud, display, tint);
  }
  // The plain reference: the view and the HUD in plain colours, then a wash
  // over the whole screen.
  void draw_plain(const GameState& state, const MusicStatus& music, DisplayState& display) {
    Hud hud{font, {}};
    draw_3d(state, display, Tint{});
    draw_ui(state, music, 0.0, hud, display, Tint{});
    // Must come last, because the wash has to cover the HUD as well as the view.
    blend_over(display.screen, RED_TINT, RED_TINT_ALPHA);
  }

  TTF_Font* font = nullptr;
};

TEST_F(TintedFrameTest, WashedColoursGiveThePictureOfAPlainDrawingWashedAfter) {
  struct Case {
    const char* what;
    int width, height;
    double x, y, angle, health;
    bool music_error;
  };
  // The second case stands in tile (1, 1) facing west, with the wall at x = 64 only 36 units away.
  // The healths give a full bar, a partial one, and one above the 100 that already fills the
  // frame.
  const Case cases[] = {
      {"start, window", 800, 600, 224.0, 224.0, 0.0, 100.0, false},
      {"facing a near wall, full screen", 1920, 1080, 100.0, 100.0, PI, 37.5, true},
      {"odd size, long bar", 1001, 667, 600.0, 700.0, 2.0, 150.0, false},
  };
  for (const Case& c : cases) {
    GameState state;
    state.level = 2;
    state.player.x = c.x;
    state.player.y = c.y;
    state.player.angle = c.angle;
    state.player.health = c.health;
    state.enemies.clear();
    // Six enemies fan out from 0.4 left of the heading to 0.35 right of it, at distances from 20
    // to 95. In the second case the first two stand before the wall and the others beyond its
    // face.
    for (int i = 0; i < 6; ++i) {
      const double a = c.angle - 0.4 + 0.15 * i;
      state.enemies.push_back(
          {c.x + std::cos(a) * (20 + 15 * i), c.y + std::sin(a) * (20 + 15 * i), 50});
    }
    // The exit lies straight ahead at 60 units, among the enemies' distances, so the picture has
    // more than walls to wash.
    state.exit_pos = ExitMarker{c.x + std::cos(c.angle) * 60, c.y + std::sin(c.angle) * 60};
    state.player.bullets = {Bullet{0, 0, 0.3}, Bullet{0, 0, -2.0}, Bullet{0, 0, PI / 2}};
    MusicStatus music;
    if (c.music_error) {
      music.music_load_error = "No .mp3 or .wav files found in Murkhollow folder";
    } else {
      music.music_file = "static_sound.mp3";
    }
    TestDisplay fast(c.width, c.height);
    TestDisplay plain(c.width, c.height);
    draw_frame(state, music, fast.display);
    draw_plain(state, music, plain.display);
    // No tolerance here: colours washed before drawing must give the very bytes of a wash made
    // afterwards.
    EXPECT_TRUE(same_pixels(fast.display.screen, plain.display.screen)) << c.what;

    // Below the HUD, against SDL's own blit of a translucent layer.
    TestDisplay sdl(c.width, c.height);
    // Only the view is drawn in this third picture, so the comparison starts at row 200, below the
    // HUD's lines.
    draw_3d(state, sdl.display, Tint{});
    SDL_Surface* layer = SDL_CreateRGBSurface(0, c.width, c.height, 32, 0x000000ff, 0x0000ff00,
                                              0x00ff0000, 0xff000000);
    SDL_FillRect(layer, nullptr, SDL_MapRGBA(layer->format, 255, 0, 0, 50));
    SDL_SetSurfaceBlendMode(layer, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(layer, nullptr, sdl.display.screen, nullptr);
    SDL_FreeSurface(layer);
    // SDL may round its blend differently, so one step per channel is allowed.
    EXPECT_LE(largest_step(fast.display.screen, sdl.display.screen, 200), 1) << c.what;
    // The bottom right corner is black background, which the wash turns into 50 of red.
    EXPECT_EQ(pixel(fast.display.screen, c.width - 1, c.height - 1), (Color{50, 0, 0}));
  }
}

TEST_F(TintedFrameTest, AnUntintedLevelIsDrawnPlain) {
  GameState state;
  TestDisplay fast(800, 600);
  MusicStatus music;
  // A fresh state has no tint, so background and wall must keep their plain black and grey.
  EXPECT_FALSE(level_tint(state).on);
  draw_frame(state, music, fast.display);
  EXPECT_EQ(pixel(fast.display.screen, 799, 599), BLACK);
  EXPECT_EQ(pixel(fast.display.screen, 390, 300), GRAY);
}

TEST(DrawColumns, SameAsAClearAndFillsInOrderWithinTheClip) {
  // The green column lies over the red one, so order counts. Others start left of the surface, run
  // past its right edge, reach far above and below it, have NaN as their top, or have no width;
  // the last two must draw nothing.
  const Column columns[] = {
      {10.0, 13.0, 5.4, 20.0, GRAY},   {23.0, 13.0, -1e9, 2e9, RED},
      {30.0, 5.0, 40.0, 3.0, GREEN},   {-5.0, 8.0, 50.0, 1e300, BLUE},
      {90.0, 40.0, 10.0, 30.0, WHITE}, {50.0, 6.0, std::nan(""), 5.0, GRAY},
      {60.0, 0.0, 10.0, 10.0, YELLOW},
  };
  // The whole surface, a part of it, a clip reaching past the corner of which 5 by 10 pixels
  // remain, and an empty one.
  const SDL_Rect clips[] = {{0, 0, 100, 80}, {12, 7, 30, 50}, {95, 70, 20, 20}, {0, 0, 0, 0}};
  for (const SDL_Rect& clip : clips) {
    auto ours = make_surface(100, 80);
    auto reference = make_surface(100, 80);
    // A colour no column uses, laid down before the clip is set, so that drawing outside the clip
    // shows.
    SDL_FillRect(ours.get(), nullptr, SDL_MapRGB(ours->format, 1, 2, 3));
    SDL_FillRect(reference.get(), nullptr, SDL_MapRGB(ours->format, 1, 2, 3));
    SDL_SetClipRect(ours.get(), &clip);
    SDL_SetClipRect(reference.get(), &clip);
    draw_columns(ours.get(), columns, BLACK);
    // Clears to black within the clip only, as draw_columns must do with its background; the fills
    // then follow in the same order, later ones on top.
    SDL_FillRect(reference.get(), nullptr, 0);
    for (const Column& c : columns) {
      fill_rect(reference.get(), c.x, c.y, c.w, c.h, c.color);
    }
    EXPECT_TRUE(same_pixels(ours.get(), reference.get())) << clip.x << " " << clip.w;
  }
}

}  // namespace
}  // namespace murk
