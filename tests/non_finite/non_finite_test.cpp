// Every function that takes a world position, a heading or a shape answers
// for any double: NaN, the infinities and values far outside the maze count
// as wall, and nothing is drawn outside the surface. In the sanitized tree
// these also prove that no conversion overflows and no memory is touched
// outside its bounds.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <sstream>

#include "render/canvas.hpp"
#include "render/hud.hpp"
#include "render/ray_caster.hpp"
#include "render/sprites.hpp"
#include "render/view.hpp"
#include "sim/bullets.hpp"
#include "sim/enemies.hpp"
#include "sim/player_movement.hpp"
#include "support/surface.hpp"
#include "world/map.hpp"

namespace murk {
namespace {

using test::count;
using test::pixel;
using test::TestDisplay;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double MAX = std::numeric_limits<double>::max();
constexpr double TINY = std::numeric_limits<double>::denorm_min();

// Coordinates that put a position outside the grid on either axis.
const double ODD[] = {NaN, INF, -INF, MAX, -MAX, 1e300, -1e300, 1e20, -TINY, 2048.0};

TEST(NonFinite, TheProbeRefusesEveryOddPosition) {
  for (const double odd : ODD) {
    EXPECT_TRUE(is_wall(odd, 224.0)) << odd;
    EXPECT_TRUE(is_wall(224.0, odd)) << odd;
    EXPECT_FALSE(is_free_for_player(odd, 224.0)) << odd;
    EXPECT_FALSE(is_free_for_player(224.0, odd)) << odd;
  }
  // Just inside the outer ring on every side the probe still reaches it.
  EXPECT_FALSE(is_free_for_player(64.0 + 15.9, 224.0));
  EXPECT_TRUE(is_free_for_player(64.0 + 16.0, 224.0));
  EXPECT_FALSE(is_free_for_player(31 * 64.0 - 16.0, 224.0));
  EXPECT_TRUE(is_free_for_player(31 * 64.0 - 16.01, 224.0));
}

TEST(NonFinite, WalkingWithAnOddHeadingOrStepGoesNowhere) {
  for (const double angle : {NaN, INF, -INF}) {
    GameState state;
    state.player.angle = angle;
    std::ostringstream out;
    move_player(state, {.w = true, .s = true}, 0.016, out, [](int) {});
    EXPECT_EQ(state.player.x, 224.0) << angle;
    EXPECT_EQ(state.player.y, 224.0) << angle;
    EXPECT_EQ(out.str(), "W pressed\nS pressed\n") << angle;
  }
  GameState state;
  std::ostringstream out;
  move_player(state, {.w = true}, 1e300, out, [](int) {});  // a step far past the maze
  EXPECT_EQ(state.player.x, 224.0);
  int advances = 0;
  for (const double odd : ODD) {
    state.exit_pos = ExitMarker{odd, odd};
    move_player(state, {}, 0.016, out, [&](int) { ++advances; });
  }
  EXPECT_EQ(advances, 0);  // an exit at no finite point is never reached
}

TEST(NonFinite, MonstersNeverStepOntoAnOddPoint) {
  for (const double odd : ODD) {
    // The player somewhere no monster can reach: every candidate step is odd.
    GameState state;
    state.player.x = odd;
    state.enemies = {{672.0, 352.0, 50}, {230.0, 224.0, 50}};
    update_enemies(state, 0.5);
    for (const Enemy& e : state.enemies) {
      EXPECT_FALSE(is_wall(e.x, e.y)) << odd;
    }
    EXPECT_EQ(state.player.health, 100.0) << odd;
  }
  for (const double odd : ODD) {
    // A monster that is somewhere odd stays there and drains nothing.
    GameState state;
    state.enemies = {{odd, 224.0, 50}};
    update_enemies(state, 0.5);
    EXPECT_EQ(state.player.health, 100.0) << odd;
    EXPECT_TRUE(is_wall(state.enemies[0].x, state.enemies[0].y)) << odd;
  }
}

TEST(NonFinite, ShotsAtOddPlacesHitNothing) {
  GameState state;
  state.enemies = {{224.0, 224.0, 50}};
  state.player.bullets = {{NaN, 224.0, 0.0},
                          {224.0, 224.0, NaN},
                          {INF, 224.0, 0.0},
                          {224.0, -INF, 1.0},
                          {1e300, 1e300, 2.0}};
  update_bullets(state, 0.016);
  EXPECT_EQ(state.enemies.size(), 1u);
  EXPECT_EQ(state.enemies[0].health, 50);
  EXPECT_EQ(state.killed_monsters, 0);
}

TEST(NonFinite, RaysFromAnOddPlaceStopAtOnce) {
  for (const double odd : ODD) {
    GameState state;
    state.player.x = odd;
    for (const RayHit& hit : ray_casting(state)) {
      EXPECT_EQ(hit.depth, 0) << odd;
    }
  }
  for (const double angle : {NaN, INF, 1e300, -1e300}) {
    GameState state;
    state.player.angle = angle;
    for (const RayHit& hit : ray_casting(state)) {
      EXPECT_GE(hit.depth, 0) << angle;
      EXPECT_LE(hit.depth, MAX_DEPTH) << angle;
    }
  }
}

// The whole frame's drawing over a state full of odd values: the view
// from inside a wall is one grey wall, and nothing odd is drawn.
TEST(NonFinite, DrawingAnOddWorldStaysOnTheSurface) {
  for (const double odd : ODD) {
    TestDisplay t(800, 600);
    GameState state;
    state.player.x = odd;
    state.player.health = odd;
    state.enemies = {{odd, odd, 50}, {224.0 + 100.0, 224.0, 50}};
    state.exit_pos = ExitMarker{odd, odd};
    state.player.bullets = {{odd, odd, odd}};
    state.level = 2;
    const Tint tint = level_tint(state);
    draw_3d(state, t.display, tint);
    // Level 2: the wall comes already washed red.
    EXPECT_EQ(pixel(t.display.screen, 5, 300), blend_color(GRAY, RED_TINT, RED_TINT_ALPHA)) << odd;
    EXPECT_EQ(count(t.display.screen, GREEN, 0, 0, 800, 600), 0) << odd;
    EXPECT_EQ(count(t.display.screen, BLUE, 0, 0, 800, 600), 0) << odd;
    Hud hud;  // no font: the texts are skipped, the bar and the wash are not
    draw_ui(state, MusicStatus{}, 0.0, hud, t.display, tint);
  }
  for (const double angle : {NaN, INF, -INF, 1e300, 1e17}) {
    // A heading so large that a whole turn no longer changes it: the sprite
    // projection gives up on the monster rather than loop for ever.
    TestDisplay t(800, 600);
    GameState state;
    state.player.angle = angle;
    state.enemies = {{324.0, 224.0, 50}};
    state.player.bullets = {{224.0, 224.0, angle}};
    draw_3d(state, t.display, Tint{});
    EXPECT_EQ(count(t.display.screen, GREEN, 0, 0, 800, 600), 0) << angle;
  }
}

TEST(NonFinite, ShapesOfAnySizeStayOnTheSurface) {
  const auto s = test::make_surface(40, 30);
  const int ints[] = {INT_MIN, -1, 0, 5, INT_MAX};
  for (const int a : ints) {
    for (const int b : ints) {
      SDL_FillRect(s.get(), nullptr, 0);
      draw_outline(s.get(), a, 5, b, 10, 2, WHITE);
      draw_outline(s.get(), 5, a, 10, b, a, WHITE);
      draw_outline(s.get(), a, b, a, b, b, WHITE);
    }
  }
  // The outline of the whole surface still draws as it should.
  SDL_FillRect(s.get(), nullptr, 0);
  draw_outline(s.get(), 0, 0, 40, 30, 2, WHITE);
  EXPECT_EQ(count(s.get(), WHITE, 0, 0, 40, 30), 40 * 30 - 36 * 26);
  for (const double odd : ODD) {
    SDL_FillRect(s.get(), nullptr, 0);
    fill_rect(s.get(), odd, odd, odd, odd, RED);
    draw_thick_line(s.get(), odd, 5.0, 20.0, odd, odd, RED);
    draw_thick_line(s.get(), 20.0, 15.0, 20.0 + odd, 15.0, 3.0, RED);
  }
}

}  // namespace
}  // namespace murk
