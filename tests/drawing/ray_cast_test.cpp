// The ray caster must give exactly the depths of the plain one-unit march,
// which decide the picture, for every position and heading.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "render/ray_caster.hpp"
#include "world/map.hpp"

namespace murk {
namespace {

int plain_march(double x, double y, double cos_a, double sin_a) {
  for (int d = 0; d < MAX_DEPTH; ++d) {
    if (is_wall(x + cos_a * d, y + sin_a * d)) {
      return d;
    }
  }
  return MAX_DEPTH;
}

constexpr double W = MAP_COLS * TILE;
constexpr double H = MAP_ROWS * TILE;

// Compares one ray; returns false (after reporting it) on the first miss so
// that a broken caster does not flood the log.
bool same_depth(double x, double y, double cos_a, double sin_a) {
  const int expected = plain_march(x, y, cos_a, sin_a);
  const int got = cast_ray(x, y, cos_a, sin_a);
  EXPECT_EQ(got, expected) << std::hexfloat << "x " << x << " y " << y << " cos " << cos_a
                           << " sin " << sin_a;
  return got == expected;
}

bool same_depth(double x, double y, double angle) {
  return same_depth(x, y, std::cos(angle), std::sin(angle));
}

TEST(CastRay, MatchesTheMarchAtRandomPositionsAndHeadings) {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> xs(-70.0, W + 70.0);
  std::uniform_real_distribution<double> ys(-70.0, H + 70.0);
  std::uniform_real_distribution<double> headings(-20.0, 20.0);
  for (int i = 0; i < 500'000; ++i) {
    if (!same_depth(xs(rng), ys(rng), headings(rng))) {
      return;
    }
  }
}

TEST(CastRay, MatchesTheMarchOnTileEdgesAndAlongThem) {
  std::mt19937_64 rng(2);
  std::uniform_int_distribution<int> cols(0, MAP_COLS);
  std::uniform_int_distribution<int> rows(0, MAP_ROWS);
  std::uniform_real_distribution<double> along(0.0, TILE);
  const double pi = PI;
  // The axis headings as angles (whose cosine or sine is then a rounding
  // crumb, not zero) and as exact unit directions, plus the diagonals.
  const std::vector<double> angles = {0.0,    pi / 2, pi,      -pi / 2,    3 * pi / 2,
                                      2 * pi, pi / 4, -pi / 4, 3 * pi / 4, -3 * pi / 4};
  const double exact[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 0}, {-0.0, -0.0}};
  for (int i = 0; i < 2'000; ++i) {
    const double edge_x = cols(rng) * TILE;
    const double edge_y = rows(rng) * TILE;
    // On a vertical edge, on a horizontal one, on a corner, and one step of
    // rounding to either side of each.
    const double offsets[] = {0.0, std::nextafter(0.0, 1.0), -1e-13, 1e-13};
    for (const double dx : offsets) {
      const double points[][2] = {{edge_x + dx, edge_y + along(rng)},
                                  {edge_x + along(rng), edge_y + dx},
                                  {edge_x + dx, edge_y - dx},
                                  {std::nextafter(edge_x, -1.0), std::nextafter(edge_y, 1e9)}};
      for (const auto& p : points) {
        for (const double a : angles) {
          if (!same_depth(p[0], p[1], a)) {
            return;
          }
        }
        for (const auto& dir : exact) {
          if (!same_depth(p[0], p[1], dir[0], dir[1])) {
            return;
          }
        }
      }
    }
  }
}

TEST(CastRay, MatchesTheMarchOnRaysThroughTileCorners) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> xs(0.0, W);
  std::uniform_real_distribution<double> ys(0.0, H);
  std::uniform_int_distribution<int> cols(0, MAP_COLS);
  std::uniform_int_distribution<int> rows(0, MAP_ROWS);
  std::uniform_int_distribution<int> tilt(-3, 3);
  for (int i = 0; i < 300'000; ++i) {
    const double x = xs(rng);
    const double y = ys(rng);
    double angle = std::atan2(rows(rng) * TILE - y, cols(rng) * TILE - x);
    // Aimed at the corner itself, or a few rounding steps to either side.
    for (int k = tilt(rng); k != 0; k += k > 0 ? -1 : 1) {
      angle = std::nextafter(angle, k > 0 ? 10.0 : -10.0);
    }
    if (!same_depth(x, y, angle)) {
      return;
    }
  }
  // Exact diagonals from a tile corner pass through every corner after it,
  // grazing the pillars that touch corner to corner.
  for (int col = 0; col <= MAP_COLS; ++col) {
    for (int row = 0; row <= MAP_ROWS; ++row) {
      for (const double cx : {0.7071067811865476, -0.7071067811865476}) {
        for (const double sy : {0.7071067811865476, -0.7071067811865476}) {
          if (!same_depth(col * TILE, row * TILE, cx, sy)) {
            return;
          }
        }
      }
    }
  }
}

TEST(RayCasting, EveryRayOfTheFanMatchesTheMarch) {
  std::mt19937_64 rng(4);
  std::uniform_real_distribution<double> xs(0.0, W);
  std::uniform_real_distribution<double> ys(0.0, H);
  // Unwrapped headings, up to many thousand turns one way or the other.
  std::uniform_real_distribution<double> headings(-1e5, 1e5);
  GameState state;
  for (int i = 0; i < 10'000; ++i) {
    state.player.x = xs(rng);
    state.player.y = ys(rng);
    state.player.angle = i % 2 == 0 ? headings(rng) : std::round(headings(rng) / PI * 2) * PI / 2;
    const RayHits hits = ray_casting(state);
    for (int r = 0; r < NUM_RAYS; ++r) {
      const double angle = state.player.angle - FOV / 2 + r * DELTA_ANGLE;
      ASSERT_EQ(hits[r].angle, angle);
      ASSERT_EQ(hits[r].depth,
                plain_march(state.player.x, state.player.y, std::cos(angle), std::sin(angle)))
          << "ray " << r << " at " << state.player.x << ", " << state.player.y;
    }
  }
}

TEST(CastRay, PositionsOutsideOrNotANumberAreWallsAtOnce) {
  const double nan = std::nan("");
  const double inf = INFINITY;
  const double cases[][4] = {{-0.5, 100, 1, 0}, {W, 100, -1, 0},      {100, H, 0, -1},
                             {nan, 100, 1, 0},  {100, 100, nan, nan}, {inf, 100, -1, 0},
                             {100, -inf, 0, 1}, {-0.0, 100, 1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(cast_ray(c[0], c[1], c[2], c[3]), 0) << c[0] << " " << c[1];
    EXPECT_EQ(plain_march(c[0], c[1], c[2], c[3]), 0);
  }
}

}  // namespace
}  // namespace murk
