// Exit placement, reaching the exit, and the level advance.
#pragma once

#include <functional>

#include "world/game_state.hpp"
#include "world/random.hpp"

namespace murk {

inline constexpr int KILL_QUOTA = 15;
inline constexpr double EXIT_REACH = 32.0;

// Starts the track of the given level; the shell hands in the audio side.
using StartMusic = std::function<void(int level)>;

// Puts the exit at the centre of a random free tile.
void spawn_exit(GameState& state, Rng& rng);

// Advances the level when the player stands within reach of the exit.
void test_exit(GameState& state, const StartMusic& start_music);

void advance_level(GameState& state, const StartMusic& start_music);

}  // namespace murk
