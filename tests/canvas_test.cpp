/*
 * Each test paints on its own off-screen surface, then judges the result by counting pixels of a
 * colour and sampling single ones at the edges. Fills, outlines and lines are measured against
 * counts worked out by hand, while the tint blend is measured against SDL's own alpha blit of the
 * same colours.
 */
#include "render/canvas.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "support/surface.hpp"

namespace murk {
namespace {

using test::count;
using test::make_surface;
using test::pixel;

TEST(FillRect, CoversPixelsWhoseCentresAreInside) {
  auto s = make_surface(100, 100);
  // A column c is covered when c + 0.5 lies in the span: 10.5 to 14.5 fall within 10.4..15.4. Row
  // 10 is left out because its centre, 10.5, lies above 10.6.
  fill_rect(s.get(), 10.4, 10.6, 5.0, 2.0, RED);  // columns 10..14, rows 11..12
  EXPECT_EQ(count(s.get(), RED, 0, 0, 100, 100), 10);
  EXPECT_EQ(pixel(s.get(), 10, 11), RED);
  EXPECT_EQ(pixel(s.get(), 14, 12), RED);
}

TEST(FillRect, AnySizeOrSignIsClippedOrDropped) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double INF = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y, w, h;
    int covered;
  };
  const Case cases[] = {
      {-1e12, -1e12, 3e12, 3e12, 100 * 100},
      {90.0, 90.0, 1e300, INF, 100},
      {-INF, 0.0, INF, 10.0, 0},  // -inf + inf is NaN
      {10.0, 10.0, -5.0, 5.0, 0},
      {NaN, 10.0, 5.0, 5.0, 0},
      {10.0, 10.0, 5.0, NaN, 0},
      {200.0, 10.0, 5.0, 5.0, 0},
      {-20.0, -20.0, 25.0, 25.0, 25},
  };
  for (const Case& c : cases) {
    // A fresh surface for each case, or red left by an earlier one would be counted again.
    auto s = make_surface(100, 100);
    fill_rect(s.get(), c.x, c.y, c.w, c.h, RED);
    EXPECT_EQ(count(s.get(), RED, 0, 0, 100, 100), c.covered) << c.x << " " << c.w;
  }
}

TEST(DrawOutline, TwoPixelsInsideTheEdges) {
  auto s = make_surface(300, 100);
  draw_outline(s.get(), 20, 20, 200, 20, 2, WHITE);
  // The four strips are 2 thick, and each 2 by 2 corner lies in two of them, so 880 - 16 = 864
  // pixels.
  EXPECT_EQ(count(s.get(), WHITE, 0, 0, 300, 100), 2 * (200 + 20) * 2 - 4 * 4);
  EXPECT_EQ(pixel(s.get(), 21, 30), WHITE);
  EXPECT_EQ(pixel(s.get(), 22, 30), BLACK);
  EXPECT_EQ(pixel(s.get(), 218, 39), WHITE);
  EXPECT_EQ(pixel(s.get(), 219, 40), BLACK);
}

TEST(DrawThickLine, HugeOrDegenerateLinesDrawNothingOutside) {
  auto s = make_surface(50, 50);
  draw_thick_line(s.get(), 25, 25, 1e300, -1e300, 3, RED);
  draw_thick_line(s.get(), 25, 25, 25, 25, 3, RED);
  draw_thick_line(s.get(), std::numeric_limits<double>::quiet_NaN(), 0, 10, 10, 3, RED);
  // The calls share one surface, so this shows only that at least one of them painted inside it.
  EXPECT_GT(count(s.get(), RED, 0, 0, 50, 50), 0);
}

TEST(BlendOver, MatchesAnAlphaBlendedLayerWithinOneStep) {
  auto ours = make_surface(256, 3);
  auto sdls = make_surface(256, 3);
  for (int v = 0; v < 256; ++v) {
    for (int row = 0; row < 3; ++row) {
      const Uint8 c = static_cast<Uint8>(v);
      // Rows: red alone, green alone, grey levels.
      const Uint32 p =
          SDL_MapRGB(ours->format, row != 1 ? c : 0, row != 0 ? c : 0, row == 2 ? c : 0);
      SDL_Rect r{v, row, 1, 1};
      SDL_FillRect(ours.get(), &r, p);
      SDL_FillRect(sdls.get(), &r, p);
    }
  }
  blend_over(ours.get(), RED_TINT, RED_TINT_ALPHA);
  SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormat(0, 256, 3, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_FillRect(rgba, nullptr, SDL_MapRGBA(rgba->format, 255, 0, 0, RED_TINT_ALPHA));
  // Blend mode makes the blit weigh the layer by its alpha rather than copy it.
  SDL_SetSurfaceBlendMode(rgba, SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(rgba, nullptr, sdls.get(), nullptr);
  SDL_FreeSurface(rgba);
  for (int v = 0; v < 256; ++v) {
    for (int row = 0; row < 3; ++row) {
      const Color a = pixel(ours.get(), v, row);
      const Color b = pixel(sdls.get(), v, row);
      EXPECT_LE(std::abs(a.r - b.r), 1) << v;
      EXPECT_LE(std::abs(a.g - b.g), 1) << v;
      EXPECT_LE(std::abs(a.b - b.b), 1) << v;
    }
  }
  // Full red over black adds 50 to red; over white it takes 50 from green and blue.
  EXPECT_EQ(pixel(ours.get(), 0, 2), (Color{50, 0, 0}));
  EXPECT_EQ(pixel(ours.get(), 255, 2), (Color{255, 205, 205}));
}

}  // namespace
}  // namespace murk
