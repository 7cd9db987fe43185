// The ray cast and the wall columns of the 3D view.
#pragma once

#include <array>

#include "app/display_state.hpp"
#include "render/canvas.hpp"
#include "render/tint.hpp"
#include "world/game_state.hpp"

namespace murk {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double FOV = PI / 3;
inline constexpr int NUM_RAYS = 60;
inline constexpr double DELTA_ANGLE = FOV / NUM_RAYS;
inline constexpr int MAX_DEPTH = 800;
inline constexpr double PROJECTION = 21000.0;
inline constexpr double DISTANCE_GUARD = 0.0001;

struct RayHit {
  int depth;  // whole units to the first wall sample; MAX_DEPTH when none
  double angle;
};

using RayHits = std::array<RayHit, NUM_RAYS>;

// The first whole distance d from 0 to MAX_DEPTH - 1 whose sample point
// (x + cos_a * d, y + sin_a * d) is a wall, or MAX_DEPTH when none is: the
// one-unit march's answer, found by testing a few samples per grid cell.
int cast_ray(double x, double y, double cos_a, double sin_a);

// The sixty rays of the view fanned around the player's heading.
RayHits ray_casting(const GameState& state);

// One flat grey column per ray, in the tint's colours, over a background of
// the tint's black.
std::array<Column, NUM_RAYS> wall_columns(const GameState& state, const DisplayState& display,
                                          Tint tint = {});

// Clears the screen and draws one flat grey column per ray, in the tint's
// colours.
void draw_walls(const GameState& state, DisplayState& display, Tint tint = {});

}  // namespace murk
