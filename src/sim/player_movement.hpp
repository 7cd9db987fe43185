// Walking and turning, driven by the held keys.
#pragma once

#include <ostream>

#include "world/game_state.hpp"
#include "world/input.hpp"
#include "world/level.hpp"
#include "world/map.hpp"

namespace murk {

inline constexpr double WALK_SPEED = 150.0;  // units per second
inline constexpr double TURN_RATE = 2.0;     // radians per second
inline constexpr double PROBE_OFFSET = TILE / 4.0;

// True when none of the four probe points around the position is a wall.
bool is_free_for_player(double x, double y);

// Walks, turns, and ends with the exit test: reaching the exit advances the
// level, raising the difficulty and starting the new level's music.
void move_player(GameState& state, const HeldKeys& keys, double dt, std::ostream& out,
                 const StartMusic& start_music);

}  // namespace murk
