#include "world/level.hpp"

#include <algorithm>
#include <cmath>

#include "world/map.hpp"

namespace murk {

void spawn_exit(GameState& state, Rng& rng) {
  const auto& tiles = free_tiles();
  if (tiles.empty()) {
    return;
  }
  const Point centre = tile_centre(pick_uniform(tiles, rng));
  state.exit_pos = ExitMarker{centre.x, centre.y};
}

void test_exit(GameState& state, const StartMusic& start_music) {
  if (!state.exit_pos) {
    return;
  }
  const double distance =
      std::hypot(state.player.x - state.exit_pos->x, state.player.y - state.exit_pos->y);
  if (distance < EXIT_REACH) {
    advance_level(state, start_music);
  }
}

void advance_level(GameState& state, const StartMusic& start_music) {
  // The monsters' speed and spawn health add a level term of their own on
  // top of these base values, so both grow by 20 a level in all: the game's
  // difficulty curve, not a double count to fix.
  state.level += 1;
  state.killed_monsters = 0;
  state.exit_pos.reset();
  state.enemy_base_health += 10;
  state.enemy_base_speed += 10;
  state.spawn_interval = std::max(1.0, state.spawn_interval - 0.5);
  start_music(state.level);
}

}  // namespace murk
