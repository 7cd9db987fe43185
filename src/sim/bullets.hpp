// Firing, flight, wall tests and hits of the player's shots.
#pragma once

#include "world/game_state.hpp"

namespace murk {

inline constexpr double BULLET_SPEED = 300.0;  // units per second
inline constexpr double WALL_TEST_GRID = 10.0;
inline constexpr double HIT_HALF_WIDTH = 32.0;
inline constexpr int BULLET_DAMAGE = 25;

// A new shot at the player's position and heading, at the end of the list.
void fire_bullet(GameState& state);

// True on the frames when a shot at this coordinate meets a wall test: its
// value truncated toward zero is a multiple of the grid. Computed in double
// arithmetic, since a shot that is never caught flies on without bound.
bool is_on_wall_test_grid(double coordinate);

void update_bullets(GameState& state, double dt);

}  // namespace murk
