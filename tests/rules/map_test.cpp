#include "world/map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace murk {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(IsWall, RoundsTowardNegativeInfinityAndTreatsOutsideAsWall) {
  struct Case {
    double x, y;
    bool wall;
  };
  const Case cases[] = {
      {63.9, 100.0, true},     // column 0 is the border
      {64.0, 64.0, false},     // an edge belongs to the tile east and south of it
      {-0.5, 100.0, true},     // column -1, outside, not column 0
      {2048.0, 100.0, true},   // x of 32 tiles or more
      {2047.99, 100.0, true},  // the east border column itself
      {100.0, 1344.0, true},   // y of 21 tiles or more
      {224.0, 160.0, true},    // the pillar north of the start tile
      {224.0, 224.0, false},   // the start
      {224.0, 191.99, true},   // just inside the pillar's south face
      {224.0, 192.0, false},   // the face belongs to the free tile south of it
      {224.0, 256.0, false},
      {NaN, 100.0, true},
      {100.0, NaN, true},
      {INF, 100.0, true},
      {-INF, 100.0, true},
      {100.0, 1e300, true},
      {std::numeric_limits<double>::lowest(), 100.0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_wall(c.x, c.y), c.wall) << "at (" << c.x << ", " << c.y << ")";
  }
}

TEST(FreeTiles, ListsTheInteriorRowByRowWithoutPillars) {
  const auto& tiles = free_tiles();
  ASSERT_EQ(tiles.size(), 534u);
  EXPECT_EQ(tiles.front(), (Tile{1, 1}));
  EXPECT_EQ(tiles.back(), (Tile{30, 19}));
  EXPECT_TRUE(std::is_sorted(tiles.begin(), tiles.end(), [](Tile a, Tile b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  }));
  for (const Tile t : tiles) {
    EXPECT_TRUE(t.col >= 1 && t.col <= 30 && t.row >= 1 && t.row <= 19);
    const Point c = tile_centre(t);
    EXPECT_FALSE(is_wall(c.x, c.y));
  }
}

TEST(FreeTiles, CentreIsHalfATileIn) {
  const Point c = tile_centre({3, 2});
  EXPECT_EQ(c.x, 224.0);
  EXPECT_EQ(c.y, 160.0);
}

}  // namespace
}  // namespace murk
