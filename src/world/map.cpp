#include "world/map.hpp"

#include <array>
#include <cmath>
#include <string_view>

namespace murk {

namespace {

// X is a wall, a point is free; row 0 first.
constexpr std::array<std::string_view, MAP_ROWS> MAP = {
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",  //
    "X..............................X",  //
    "X..X...........................X",  //
    "X.......X...X...X.......X......X",  //
    "X...................X........X.X",  //
    "X.....X........................X",  //
    "X.......X...X...X.......X......X",  //
    "X..............................X",  //
    "X...X...............X......X...X",  //
    "X.......X...X...X.......X......X",  //
    "X..............................X",  //
    "X..............................X",  //
    "X.......X...X...X.......X....X.X",  //
    "X..X...........................X",  //
    "X..............................X",  //
    "X.......X...X...X.......X......X",  //
    "X..........X...................X",  //
    "X..................X...........X",  //
    "X...X...X...X...X.......X......X",  //
    "X..............................X",  //
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",  //
};

constexpr bool cell_is_wall(int col, int row) {
  return MAP[row][col] == 'X';
}

}  // namespace

bool is_wall(double x, double y) {
  // Written as a negated "inside" test so that NaN, which fails every
  // comparison, lands on the wall side; only then is the tile index safe to
  // convert to int.
  constexpr double width = MAP_COLS * TILE;
  constexpr double height = MAP_ROWS * TILE;
  if (!(x >= 0.0 && x < width && y >= 0.0 && y < height)) {
    return true;
  }
  const int col = static_cast<int>(std::floor(x / TILE));
  const int row = static_cast<int>(std::floor(y / TILE));
  return cell_is_wall(col, row);
}

const std::vector<Tile>& free_tiles() {
  static const std::vector<Tile> tiles = [] {
    std::vector<Tile> list;
    for (int row = 1; row < MAP_ROWS - 1; ++row) {
      for (int col = 1; col < MAP_COLS - 1; ++col) {
        if (!cell_is_wall(col, row)) {
          list.push_back({col, row});
        }
      }
    }
    return list;
  }();
  return tiles;
}

Point tile_centre(Tile tile) {
  return {static_cast<double>(tile.col * TILE + TILE / 2),
          static_cast<double>(tile.row * TILE + TILE / 2)};
}

}  // namespace murk
