#include "render/ray_caster.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "render/canvas.hpp"
#include "world/map.hpp"

namespace murk {

namespace {

constexpr double GRID_WIDTH = MAP_COLS * TILE;
constexpr double GRID_HEIGHT = MAP_ROWS * TILE;

// The map as a table of cells, read through the wall test itself so that
// the two can never disagree.
const std::array<std::array<bool, MAP_COLS>, MAP_ROWS>& wall_cells() {
  static const auto cells = [] {
    std::array<std::array<bool, MAP_COLS>, MAP_ROWS> table{};
    for (int row = 0; row < MAP_ROWS; ++row) {
      for (int col = 0; col < MAP_COLS; ++col) {
        table[row][col] = is_wall(col * TILE + TILE / 2, row * TILE + TILE / 2);
      }
    }
    return table;
  }();
  return cells;
}

// The grid cell of a point, as the wall test finds it. Inside the grid the
// coordinates are not negative, so truncation is the floor; the negated test
// sends NaN outside.
struct Cell {
  int col = -1;
  int row = -1;
  bool operator==(const Cell&) const = default;
};

Cell cell_of(double x, double y) {
  if (!(x >= 0.0 && x < GRID_WIDTH && y >= 0.0 && y < GRID_HEIGHT)) {
    return {};
  }
  return {static_cast<int>(x / TILE), static_cast<int>(y / TILE)};
}

// Roughly the ray's parameter where it leaves the cell along one axis, from
// the reciprocal of the direction; infinite when it runs parallel to that
// axis. Only an estimate: the samples decide.
double leaving(double origin, double dir, double inverse, int cell) {
  if (dir > 0.0) {
    return ((cell + 1.0) * TILE - origin) * inverse;
  }
  if (dir < 0.0) {
    return (cell * static_cast<double>(TILE) - origin) * inverse;
  }
  return std::numeric_limits<double>::infinity();
}

}  // namespace

int cast_ray(double x, double y, double cos_a, double sin_a) {
  // The sample at d is x + cos_a * d, y + sin_a * d in double arithmetic,
  // exactly as a one-unit march computes it. Rounding is monotone, so each
  // computed coordinate moves only one way as d grows: when the samples at
  // d and at a later e lie in the same cell, so does every sample between
  // them, and that run needs no test. The crossing estimate only picks e;
  // a sample always settles which cell a point is in.
  const auto& walls = wall_cells();
  const double inverse_cos = 1.0 / cos_a;
  const double inverse_sin = 1.0 / sin_a;
  int d = 0;
  while (d < MAX_DEPTH) {
    const Cell here = cell_of(x + cos_a * d, y + sin_a * d);
    if (here.col < 0 || walls[here.row][here.col]) {
      return d;
    }
    const double out = std::min(leaving(x, cos_a, inverse_cos, here.col),
                                leaving(y, sin_a, inverse_sin, here.row));
    // The last whole step still short of the crossing, as far as the
    // estimate can tell; step back while rounding put it past the edge.
    // Clamped before any conversion, since a near-parallel ray can give an
    // estimate far outside the int range.
    int last = MAX_DEPTH - 1;
    if (!(out < MAX_DEPTH)) {
      // Past the reach, or no crossing at all.
    } else if (out > d) {
      // The whole number just below out: out lies in (d, MAX_DEPTH) here.
      const int whole = static_cast<int>(out);
      last = whole == out ? whole - 1 : whole;
    } else {
      last = d;
    }
    while (last > d && !(cell_of(x + cos_a * last, y + sin_a * last) == here)) {
      --last;
    }
    d = std::max(last, d) + 1;
  }
  return MAX_DEPTH;
}

RayHits ray_casting(const GameState& state) {
  const Player& player = state.player;
  const double start = player.angle - FOV / 2;
  RayHits hits{};
  for (int r = 0; r < NUM_RAYS; ++r) {
    const double angle = start + r * DELTA_ANGLE;
    hits[r] = {cast_ray(player.x, player.y, std::cos(angle), std::sin(angle)), angle};
  }
  return hits;
}

std::array<Column, NUM_RAYS> wall_columns(const GameState& state, const DisplayState& display,
                                          Tint tint) {
  const RayHits hits = ray_casting(state);
  std::array<Column, NUM_RAYS> columns{};
  for (int r = 0; r < NUM_RAYS; ++r) {
    // The perpendicular distance, so that a flat wall does not bow outward.
    const double corrected = hits[r].depth * std::cos(state.player.angle - hits[r].angle);
    const double height = PROJECTION / (corrected + DISTANCE_GUARD);
    // Rays that met nothing still give a thin grey bar unless the correction
    // is exactly 1, which leaves only the middle column black.
    const Color color = corrected < MAX_DEPTH ? GRAY : BLACK;
    columns[r] = {static_cast<double>(r * display.SCALE), static_cast<double>(display.SCALE),
                  display.HALF_HEIGHT - std::floor(height / 2), height, tint.apply(color)};
  }
  return columns;
}

void draw_walls(const GameState& state, DisplayState& display, Tint tint) {
  // The clear and the columns in one pass over the screen.
  draw_columns(display.screen, wall_columns(state, display, tint), tint.apply(BLACK));
}

}  // namespace murk
