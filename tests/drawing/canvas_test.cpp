/*
 * Draws with the canvas functions into small off-screen surfaces and checks the pixels left
 * behind. The simple shapes are checked by counting pixels of one colour and reading single pixels
 * at the edges. The blend is held against SDL's own alpha blit, and the column drawing, byte for
 * byte, against a plain fill per column made by the helpers here. Those helpers build the columns,
 * the reference picture and a surface with spare room around its rows, so that a write beside the
 * picture is caught too.
 */
#include "render/canvas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "render/ray_caster.hpp"
#include "render/tint.hpp"
#include "support/surface.hpp"

namespace murk {
namespace {

using test::count;
using test::make_surface;
using test::pixel;

// A pixel counts when its centre lies in the rectangle. Across, 10.4 to 15.4 holds the centres
// 10.5 to 14.5, five columns; down, 10.6 to 12.6 misses 10.5 but holds 11.5 and 12.5, two rows, so
// 10 pixels in all.
TEST(FillRect, CoversPixelsWhoseCentresAreInside) {
  auto s = make_surface(100, 100);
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
  // The expected count is the part on the 100 by 100 surface: from 90 an endless rectangle leaves
  // 10 by 10, and from -20 a size of 25 reaches 5, leaving 5 by 5. A negative size, or a NaN in
  // the position, the size or their sum, covers nothing.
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
    auto s = make_surface(100, 100);
    fill_rect(s.get(), c.x, c.y, c.w, c.h, RED);
    EXPECT_EQ(count(s.get(), RED, 0, 0, 100, 100), c.covered) << c.x << " " << c.w;
  }
}

TEST(DrawOutline, TwoPixelsInsideTheEdges) {
  auto s = make_surface(300, 100);
  draw_outline(s.get(), 20, 20, 200, 20, 2, WHITE);
  // Two strips of 200 by 2 and two of 20 by 2 make 880, but each of the four 2 by 2 corners is
  // counted twice, so 16 come off and 864 remain.
  EXPECT_EQ(count(s.get(), WHITE, 0, 0, 300, 100), 2 * (200 + 20) * 2 - 4 * 4);
  // The left side takes columns 20 and 21, so 22 is still black; the bottom takes rows 38 and 39,
  // so row 40 is already outside.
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
  // The count asks only that some red lands on the surface, not which of the three lines leaves
  // it.
  EXPECT_GT(count(s.get(), RED, 0, 0, 50, 50), 0);
}

// Column v holds the channel value v, so 256 columns try every input the blend can meet in a
// channel.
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
  // The reference is a layer filled with the tint at its alpha and blitted in blend mode. The two
  // may round differently, hence the tolerance of one step per channel.
  SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormat(0, 256, 3, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_FillRect(rgba, nullptr, SDL_MapRGBA(rgba->format, 255, 0, 0, RED_TINT_ALPHA));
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
  // The two ends are exact: black gains 50 of red, and white keeps its red while green and blue
  // fall from 255 to 205.
  EXPECT_EQ(pixel(ours.get(), 0, 2), (Color{50, 0, 0}));
  EXPECT_EQ(pixel(ours.get(), 255, 2), (Color{255, 205, 205}));
}

// A 32-bit surface over a buffer of our own whose rows are longer than the
// picture and start at every alignment, filled with a pattern: whatever is
// written outside the picture shows in the buffer.
struct PaddedSurface {
  static constexpr Uint32 PATTERN = 0xa5c3e1f7;
  // Declared before the surface, which draws into this memory without owning it: the buffer is
  // built first and destroyed last.
  std::vector<Uint32> buffer;
  SurfacePtr surface;
  // The picture starts one word into the buffer and each row is followed by three spare words, so
  // a write just before or after a row changes a pattern word instead of leaving the buffer.
  PaddedSurface(int width, int height)
      : buffer(static_cast<std::size_t>(width + 3) * height + 2, PATTERN),
        surface(SDL_CreateRGBSurfaceWithFormatFrom(buffer.data() + 1, width, height, 32,
                                                   (width + 3) * 4, SDL_PIXELFORMAT_RGB888)) {}
};

// The view's columns for a screen: one per ray, SCALE wide from the left,
// centred on the horizon as the walls are, of the given heights in turn.
std::vector<Column> view_columns(int width, int height, const std::vector<double>& heights,
                                 Tint tint, bool many_colours) {
  const Color colours[] = {GRAY, RED, GREEN, BLUE, BLACK, YELLOW, WHITE};
  // Whole division: 801 gives columns 13 wide, and a width below 60 gives columns of no width,
  // which must leave just the background.
  const int scale = width / 60;
  std::vector<Column> columns;
  for (int r = 0; r < NUM_RAYS; ++r) {
    const double h = heights[static_cast<std::size_t>(r) % heights.size()];
    // With one colour, column 30 is black like the background the test passes, so it must look
    // like a gap in the wall.
    const Color colour = many_colours ? colours[r % 7] : r == 30 ? BLACK : GRAY;
    // The halves are rounded down: on a screen 601 high, a column of height 601 starts at 300 -
    // 300 = 0, and one of 602 at -1.
    columns.push_back({static_cast<double>(r * scale), static_cast<double>(scale),
                       height / 2 - std::floor(h / 2), h, tint.apply(colour)});
  }
  return columns;
}

// The plainest reference: the clip filled with the background, then each
// column in turn by SDL_FillRect over the pixels whose centres it holds.
void fill_each_column(SDL_Surface* surface, const std::vector<Column>& columns, Color background) {
  SDL_FillRect(surface, nullptr,
               SDL_MapRGB(surface->format, background.r, background.g, background.b));
  // Gives the first pixel whose centre is at or past v: 10.4 gives 10 and 10.6 gives 11. The clamp
  // keeps huge values within int, and since both edges of a column pass through it, the visible
  // part stays the same.
  const auto edge = [](double v) { return std::clamp(std::ceil(v - 0.5), -1.0, 1e6); };
  for (const Column& c : columns) {
    const double x0 = edge(c.x);
    const double y0 = edge(c.y);
    SDL_Rect rect{static_cast<int>(x0), static_cast<int>(y0),
                  static_cast<int>(std::max(edge(c.x + c.w) - x0, 0.0)),
                  static_cast<int>(std::max(edge(c.y + c.h) - y0, 0.0))};
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, c.color.r, c.color.g, c.color.b));
  }
}

TEST(DrawColumns, EveryScreenSizeMatchesABackgroundAndAFillPerColumn) {
  struct Size {
    int width;
    int height;
  };
  const Size sizes[] = {{1, 1},     {7, 5},     {59, 3},     {60, 1},      {61, 37},     {121, 2},
                        {800, 600}, {801, 601}, {1366, 768}, {1920, 1080}, {2560, 1440}, {3, 1000}};
  for (const Size& size : sizes) {
    const double h = size.height;
    // Columns of no height, of less and more than a pixel, about the
    // screen's height, taller than it, the farthest wall's and the one at
    // the distance guard's, in an order that puts each beside different
    // neighbours.
    const std::vector<double> heights = {
        0.0,     h,       0.25,    h + 1.0, 0.5,   2.0 * h, 0.75,
        h - 1.0, 1.0,     h - 0.5, 1.5,     26.25, 2.1e8,   h / 3.0,
        0.6 * h, h + 0.5, 2.0,     h / 2.0, h,     h,       PROJECTION / 137.0};
    // Equal heights throughout, so that neighbouring columns share their top and bottom edges.
    const std::vector<double> flat = {h / 4.0};
    // SDL cuts a clip to the surface, so on screens of 20 rows or fewer this one is empty and
    // nothing may be drawn.
    const SDL_Rect hud{20, 20, 300, 150};
    for (const bool tinted : {false, true}) {
      for (const bool many_colours : {false, true}) {
        for (const auto* chosen : {&heights, &flat}) {
          for (const bool clipped : {false, true}) {
            const Tint tint{tinted};
            const auto columns = view_columns(size.width, size.height, *chosen, tint, many_colours);
            const std::string what = std::to_string(size.width) + "x" +
                                     std::to_string(size.height) + (tinted ? " tinted" : "") +
                                     (many_colours ? " colours" : "") +
                                     (chosen == &flat ? " flat" : "") + (clipped ? " clipped" : "");
            // In a surface as SDL makes them, and in rows of every alignment
            // with room between them.
            auto ours = make_surface(size.width, size.height);
            auto reference = make_surface(size.width, size.height);
            PaddedSurface padded(size.width, size.height);
            PaddedSurface padded_reference(size.width, size.height);
            for (SDL_Surface* s : {ours.get(), reference.get(), padded.surface.get(),
                                   padded_reference.surface.get()}) {
              if (clipped) {
                // Filled before the clip is set, since SDL_FillRect obeys the clip; a write
                // outside it then shows against this colour.
                SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 1, 2, 3));
                SDL_SetClipRect(s, &hud);
              }
            }
            draw_columns(ours.get(), columns, tint.apply(BLACK));
            draw_columns(padded.surface.get(), columns, tint.apply(BLACK));
            fill_each_column(reference.get(), columns, tint.apply(BLACK));
            fill_each_column(padded_reference.surface.get(), columns, tint.apply(BLACK));
            ASSERT_EQ(ours->pitch, reference->pitch);
            // Compares raw bytes, so the byte of each pixel that carries no colour must match as
            // well.
            EXPECT_EQ(std::memcmp(ours->pixels, reference->pixels,
                                  static_cast<std::size_t>(ours->pitch) * size.height),
                      0)
                << what;
            // The whole buffer is compared, spare words included.
            EXPECT_EQ(padded.buffer, padded_reference.buffer) << what;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace murk
