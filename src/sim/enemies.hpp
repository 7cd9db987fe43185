// Monsters chasing and draining the player, and their timed spawns.
#pragma once

#include "world/game_state.hpp"
#include "world/random.hpp"

namespace murk {

inline constexpr double STOP_DISTANCE = 10.0;
inline constexpr double CONTACT_RANGE = 32.0;
inline constexpr double CONTACT_DAMAGE = 5.0;  // health per second per monster
inline constexpr int MONSTER_CAP = 10;
inline constexpr int LEVEL_TERM = 10;

void update_enemies(GameState& state, double dt);

// One spawn attempt: a monster at a random free tile unless the cap is full.
void spawn_enemy(GameState& state, Rng& rng);

// Runs a spawn attempt when the interval has passed on the wall clock; an
// attempt at the cap still restarts the interval.
void run_spawn_timer(GameState& state, double current_time, Rng& rng);

}  // namespace murk
