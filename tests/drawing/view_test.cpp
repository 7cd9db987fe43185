/*
 * Checks the first-person view: the depths the rays report, the pixels that walls, sprites and
 * shot lines leave on a surface, and which of them covers which. The pixel tests build a
 * TestDisplay and a default GameState, change what the case needs, call draw_3d, then count one
 * colour in a rectangle or find where its run in a column starts and ends. The default player
 * stands at (224, 224) with heading 0, so a monster at (324, 224) is 100 units straight ahead. The
 * last test instead compares draw_3d byte for byte with separate wall, shot and sprite passes.
 */
#include "render/view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/ray_caster.hpp"
#include "render/sprites.hpp"
#include "support/surface.hpp"

namespace murk {
namespace {

using test::column_run;
using test::count;
using test::TestDisplay;

TEST(RayCasting, FirstViewDepths) {
  const GameState state;
  const RayHits hits = ray_casting(state);
  EXPECT_EQ(hits[30].depth, 288);
  EXPECT_EQ(hits[30].angle, 0.0);
  EXPECT_EQ(hits[0].depth, 321);
  EXPECT_EQ(hits[59].depth, 199);
  for (int r = 0; r < NUM_RAYS; ++r) {
    // From the starting position these are the rays that meet no wall; they must report exactly
    // MAX_DEPTH, and the others must not.
    const bool open = (r >= 19 && r <= 23) || (r >= 37 && r <= 44) || r == 53;
    EXPECT_EQ(hits[r].depth == MAX_DEPTH, open) << "ray " << r;
    // The comparison is exact, so the angle has to come from r times the step; adding the step ray
    // by ray could round differently.
    EXPECT_EQ(hits[r].angle, -FOV / 2 + r * DELTA_ANGLE);
  }
}

TEST(Draw3d, FirstPictureColumns) {
  TestDisplay t(800, 600);
  GameState state;
  state.enemies.clear();
  const RayHits hits = ray_casting(state);
  draw_3d(state, t.display, Tint{});
  SDL_Surface* s = t.display.screen;
  // Ray 30 meets the pillar at 288: about 72.9 pixels from row 264.
  EXPECT_EQ(column_run(s, GRAY, 390).first, 264);
  EXPECT_EQ(column_run(s, GRAY, 390).end, 337);
  EXPECT_EQ(column_run(s, GRAY, 402).end, 337);
  for (int r = 0; r < NUM_RAYS; ++r) {
    // The cosine turns the distance along the ray into the distance along the heading, so a flat
    // wall does not bulge. The 0.0001 below keeps a zero depth from dividing by zero.
    const double corrected = hits[r].depth * std::cos(state.player.angle - hits[r].angle);
    const double h = 21000 / (corrected + 0.0001);
    const double top = 300 - std::floor(h / 2);
    // The first and last pixel columns of the ray's 13, so a bar that is too narrow or shifted
    // shows up.
    for (const int x : {r * 13, r * 13 + 12}) {
      const auto run = column_run(s, GRAY, x);
      EXPECT_EQ(run.first, static_cast<int>(top)) << "ray " << r;
      // A row belongs to the bar when its centre lies above the bar's lower edge. For ray 30, 264
      // + 72.9 - 0.5 is 336.4, which rounds up to 337, one past the last grey row.
      EXPECT_EQ(run.end, static_cast<int>(std::ceil(top + h - 0.5))) << "ray " << r;
    }
  }
  // The unlit rays still give thin grey bars; only the strip past the
  // sixty columns is left black.
  EXPECT_EQ(count(s, GRAY, 0, 300, 780, 301), 780);
  EXPECT_EQ(count(s, BLACK, 780, 0, 800, 600), 20 * 600);
}

TEST(Draw3d, MiddleColumnIsBlackWhenItsRayMeetsNothing) {
  TestDisplay t(800, 600);
  GameState state;
  state.player.x = 96.0;
  state.player.y = 96.0;
  state.enemies.clear();
  draw_3d(state, t.display, Tint{});
  SDL_Surface* s = t.display.screen;
  // Ray 30 owns the columns 390 to 402. It must leave no bar at all here, while the rays checked
  // below still leave thin ones.
  EXPECT_EQ(count(s, GRAY, 390, 0, 403, 600), 0);
  for (const int r : {28, 29, 31, 37}) {
    const auto run = column_run(s, GRAY, r * 13 + 6);
    EXPECT_GE(run.end - run.first, 26) << "ray " << r;
    EXPECT_LE(run.end - run.first, 27) << "ray " << r;
  }
}

TEST(Draw3d, MonsterStraightAheadIsAColumnFromTheCentre) {
  TestDisplay t(800, 600);
  GameState state;
  state.enemies = {{324.0, 224.0, 50}};
  draw_3d(state, t.display, Tint{});
  SDL_Surface* s = t.display.screen;
  // Left edge at the projected direction, 21000 / 100 high, on the horizon.
  EXPECT_EQ(count(s, GREEN, 0, 0, 800, 600), 13 * 210);
  EXPECT_EQ(column_run(s, GREEN, 400).first, 196);
  EXPECT_EQ(column_run(s, GREEN, 412).end, 406);
  // A first of -1 means the column holds none of the colour, so the monster covers 400 to 412 and
  // nothing further right.
  EXPECT_EQ(column_run(s, GREEN, 413).first, -1);
}

TEST(Draw3d, SpriteVisibility) {
  // x and y place the only monster, and angle is the player's heading. A monster at y 224 with x
  // above 224 lies in direction 0, so a heading of FOV / 2 puts it exactly on the left edge of the
  // view. Both edges count as outside.
  struct Case {
    const char* what;
    double x, y, angle;
    bool drawn;
  };
  const Case cases[] = {
      {"behind the pillar", 608.0, 224.0, 0.0, false},
      {"beside the pillar", 600.0, 270.0, 0.0, true},
      {"on the left edge of the view", 424.0, 224.0, FOV / 2, false},
      {"just inside the left edge", 424.0, 224.0, FOV / 2 - 1e-6, true},
      {"on the right edge of the view", 424.0, 224.0, -FOV / 2, false},
      {"behind the player", 124.0, 224.0, 0.0, false},
      {"out of range", 224.0 + 800.0, 224.0 + 1.0, 0.0, false},
      {"after a hundred turns", 324.0, 224.0, 200 * PI, true},
      {"after a hundred turns back", 324.0, 224.0, -200 * PI, true},
  };
  for (const Case& c : cases) {
    TestDisplay t(800, 600);
    GameState state;
    state.player.angle = c.angle;
    state.enemies = {{c.x, c.y, 50}};
    draw_3d(state, t.display, Tint{});
    EXPECT_EQ(count(t.display.screen, GREEN, 0, 0, 800, 600) > 0, c.drawn) << c.what;
  }
}

TEST(Draw3d, NearMonsterIsClippedToTheScreen) {
  TestDisplay t(800, 600);
  GameState state;
  // At 15 units the monster would be 21000 / 15 = 1400 rows high, so its column fills all 600 rows
  // and no more.
  state.enemies = {{239.0, 224.0, 50}};
  draw_3d(state, t.display, Tint{});
  EXPECT_EQ(count(t.display.screen, GREEN, 0, 0, 800, 600), 13 * 600);
}

TEST(Draw3d, ExitIsBlueAndDrawnAfterTheMonsters) {
  TestDisplay t(800, 600);
  GameState state;
  state.enemies = {{324.0, 224.0, 50}};
  // The exit shares the monster's place and size, so it hides every green pixel only if it is
  // drawn later.
  state.exit_pos = ExitMarker{324.0, 224.0};
  draw_3d(state, t.display, Tint{});
  EXPECT_EQ(count(t.display.screen, GREEN, 0, 0, 800, 600), 0);
  EXPECT_EQ(count(t.display.screen, BLUE, 0, 0, 800, 600), 13 * 210);
}

TEST(Draw3d, ShotIndicatorsFollowTheWorldHeading) {
  TestDisplay t(800, 600);
  GameState state;
  state.enemies.clear();
  state.player.angle = 2.0;  // the view's heading does not matter
  // Both shots lie at (0, 0), away from the player, yet their lines are expected at the screen's
  // centre: the heading alone decides the picture.
  state.player.bullets = {{0.0, 0.0, 0.0}, {0.0, 0.0, PI / 2}};
  draw_3d(state, t.display, Tint{});
  SDL_Surface* s = t.display.screen;
  EXPECT_EQ(count(s, RED, 400, 298, 415, 301), 45);  // to the right, 3 wide
  EXPECT_EQ(count(s, RED, 399, 301, 402, 315), 42);  // downward
  // The two meet at the centre, where the downward line also takes (399, 300).
  EXPECT_EQ(count(s, RED, 0, 0, 800, 600), 45 + 42 + 1);
}

TEST(Draw3d, FullScreenSizesDrawTheSameWay) {
  TestDisplay t(1920, 1080);
  EXPECT_EQ(t.display.SCALE, 32);
  EXPECT_EQ(t.display.HALF_HEIGHT, 540);
  GameState state;
  state.enemies.clear();
  draw_3d(state, t.display, Tint{});
  // Sixty columns of 32 fill the width exactly.
  EXPECT_EQ(count(t.display.screen, GRAY, 0, 540, 1920, 541), 1920);
}

// The monsters and the exit drawn in turn over what is there, as fill_rect
// fills each: the order the view's single pass must match.
void draw_sprites_over(const GameState& state, DisplayState& display, Tint tint) {
  std::vector<Column> columns;
  add_sprite_columns(state, display, tint, columns);
  for (const Column& c : columns) {
    fill_rect(display.screen, c.x, c.y, c.w, c.h, c.color);
  }
}

// The view draws its monsters and exit in the walls' pass and only then the
// shots' lines, filling the sprites again where the lines lie: the picture
// must be the one of walls, lines and sprites each drawn over the last.
TEST(Draw3d, SameAsWallsThenShotsThenSpritesDrawnInTurn) {
  struct Scene {
    const char* what;
    std::vector<Enemy> enemies;
    std::vector<Bullet> bullets;
    bool exit;
  };
  // Twenty shots with headings from -1.0 to 0.9 radians, so that their lines cross the sprites at
  // many slopes.
  std::vector<Bullet> fan;
  for (int i = 0; i < 20; ++i) {
    fan.push_back({224.0, 224.0, -1.0 + 0.1 * i});
  }
  std::vector<Enemy> crowd;
  for (int i = 0; i < 10; ++i) {
    crowd.push_back({300.0 + 20.0 * i, 200.0 + 5.0 * i, 50});
  }
  const Scene scenes[] = {
      {"a monster ahead over the shots", {{324.0, 224.0, 50}}, fan, false},
      {"a crowd and the exit over the shots", crowd, fan, true},
      {"a monster off the centre", {{324.0, 150.0, 50}}, {{0.0, 0.0, 0.5}}, false},
      {"monsters and no shots", crowd, {}, false},
      {"shots and no monster", {}, fan, false},
  };
  struct Size {
    int width;
    int height;
  };
  // The small sizes test the rounding: 61 pixels leave one past sixty columns, and 7 are fewer
  // than the rays.
  const Size sizes[] = {{800, 600}, {1920, 1080}, {61, 37}, {7, 5}};
  // The first clip exceeds every surface, so SDL cuts it down to the whole of it. The third
  // surrounds the centre of the 800 by 600 screen, where the shots' lines start; on the two
  // smallest surfaces it leaves nothing to draw on.
  const SDL_Rect clips[] = {{0, 0, 4000, 4000}, {20, 20, 300, 150}, {390, 280, 15, 30}};
  for (const Scene& scene : scenes) {
    GameState state;
    state.enemies = scene.enemies;
    state.player.bullets = scene.bullets;
    if (scene.exit) {
      state.exit_pos = ExitMarker{330.0, 230.0};
    }
    for (const Size& size : sizes) {
      for (const SDL_Rect& clip : clips) {
        for (const bool tinted : {false, true}) {
          const Tint tint{tinted};
          TestDisplay ours(size.width, size.height);
          TestDisplay reference(size.width, size.height);
          for (SDL_Surface* s : {ours.display.screen, reference.display.screen}) {
            // Fill before setting the clip, since SDL_FillRect with no rectangle fills only the
            // clip area. The background then shows any pixel that one picture covers and the other
            // leaves alone.
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 1, 2, 3));
            SDL_SetClipRect(s, &clip);
          }
          draw_3d(state, ours.display, tint);
          draw_walls(state, reference.display, tint);
          draw_bullet_indicators(state, reference.display, tint);
          draw_sprites_over(state, reference.display, tint);
          const std::string what = std::string(scene.what) + " at " + std::to_string(size.width) +
                                   "x" + std::to_string(size.height) + ", clip " +
                                   std::to_string(clip.x) + (tinted ? ", tinted" : "");
          // The whole surface is compared, so a pixel drawn outside the clip fails as well.
          EXPECT_EQ(std::memcmp(ours.display.screen->pixels, reference.display.screen->pixels,
                                static_cast<std::size_t>(ours.display.screen->pitch) * size.height),
                    0)
              << what;
          // Whatever draw_3d does with the clip while drawing, it must leave the same one behind
          // as the separate passes.
          SDL_Rect after{};
          SDL_GetClipRect(ours.display.screen, &after);
          EXPECT_TRUE(SDL_RectEquals(&after, &reference.display.screen->clip_rect)) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace murk
