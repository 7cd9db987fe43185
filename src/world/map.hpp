// The fixed tile maze: the map, the wall test and the free tiles.
#pragma once

#include <vector>

namespace murk {

inline constexpr int TILE = 64;
inline constexpr int MAP_ROWS = 21;
inline constexpr int MAP_COLS = 32;

struct Tile {
  int col;
  int row;
  bool operator==(const Tile&) const = default;
};

// True where the position counts as wall: a wall cell, or anything that is
// not a finite point inside the grid (NaN and the infinities included).
bool is_wall(double x, double y);

// Every free cell inside the outer ring, row by row from row 1, west to east.
const std::vector<Tile>& free_tiles();

struct Point {
  double x;
  double y;
};

// The world position of a tile's centre.
Point tile_centre(Tile tile);

}  // namespace murk
