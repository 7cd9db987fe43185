// What hours of play pile up: shots that no wall test catches.
#include <gtest/gtest.h>

#include <cstring>

#include "render/sprites.hpp"
#include "sim/bullets.hpp"
#include "support/surface.hpp"

namespace murk {
namespace {

using test::TestDisplay;

bool same_pixels(const SDL_Surface* a, const SDL_Surface* b) {
  return a->h == b->h && a->pitch == b->pitch &&
         std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->h) * a->pitch) == 0;
}

// At a steady 60 frames per second (17, 17 and 16 ms) most shots fired
// along heading 0 from the start row are never caught by a wall test.
TEST(LongPlay, ShotsFiredWithoutTurningPileUp) {
  GameState state;
  state.enemies.clear();
  const int rhythm[3] = {17, 17, 16};
  for (int frame = 0; frame < 60 * 120; ++frame) {
    if (frame % 12 == 0) {
      state.player.x = 224.0 + (frame % 97) * 0.37;
      fire_bullet(state);
    }
    update_bullets(state, rhythm[frame % 3] / 1000.0);
  }
  EXPECT_GT(state.player.bullets.size(), 400u);  // of 600 fired
}

// Thousands of shots in flight draw exactly the picture of their headings.
TEST(LongPlay, ThousandsOfShotsDrawTheirHeadingsOnce) {
  GameState many;
  GameState few;
  const double headings[] = {0.0, 1.0, 0.0, -2.5, -2.5, 0.0};
  for (const double heading : headings) {
    for (int i = 0; i < 2000; ++i) {
      many.player.bullets.push_back({5000.0 + i, 224.0, heading});
    }
    few.player.bullets.push_back({5000.0, 224.0, heading});
  }
  TestDisplay a(800, 600);
  TestDisplay b(800, 600);
  draw_bullet_indicators(many, a.display);
  draw_bullet_indicators(few, b.display);
  EXPECT_TRUE(same_pixels(a.display.screen, b.display.screen));
  EXPECT_GT(test::count(a.display.screen, RED, 0, 0, 800, 600), 3 * 30);
}

}  // namespace
}  // namespace murk
