// Small world fixtures for the rule tests.
#pragma once

#include <initializer_list>

#include "world/game_state.hpp"

namespace murk::test {

// The initial world with exactly these monsters.
inline GameState with_enemies(std::initializer_list<Enemy> enemies) {
  GameState state;
  state.enemies = enemies;
  return state;
}

}  // namespace murk::test
