#include "sim/enemies.hpp"

#include <cmath>
#include <cstddef>

#include "world/map.hpp"

namespace murk {

namespace {

// The level term comes on top of base values that every level advance has
// already raised by 10, so speed and spawn health grow by 20 a level, not
// 10. That is the game's difficulty curve, not a double count to fix.
int enemy_speed(const GameState& state) {
  return state.enemy_base_speed + (state.level - 1) * LEVEL_TERM;
}

int spawn_health(const GameState& state) {
  return state.enemy_base_health + (state.level - 1) * LEVEL_TERM;
}

}  // namespace

void update_enemies(GameState& state, double dt) {
  const double speed = enemy_speed(state) * dt;
  Player& player = state.player;
  for (Enemy& enemy : state.enemies) {
    const double dx = player.x - enemy.x;
    const double dy = player.y - enemy.y;
    const double distance = std::hypot(dx, dy);
    if (distance > STOP_DISTANCE) {
      // Only the centre is tested: a monster blocked by a pillar waits in
      // front of it rather than sliding round.
      const double x = enemy.x + dx / distance * speed;
      const double y = enemy.y + dy / distance * speed;
      if (!is_wall(x, y)) {
        enemy.x = x;
        enemy.y = y;
      }
    }
    if (distance < CONTACT_RANGE) {
      player.health -= CONTACT_DAMAGE * dt;
    }
  }
}

void spawn_enemy(GameState& state, Rng& rng) {
  if (state.enemies.size() >= static_cast<std::size_t>(MONSTER_CAP)) {
    return;
  }
  const auto& tiles = free_tiles();
  if (tiles.empty()) {
    return;
  }
  const Point centre = tile_centre(pick_uniform(tiles, rng));
  state.enemies.push_back({centre.x, centre.y, spawn_health(state)});
}

void run_spawn_timer(GameState& state, double current_time, Rng& rng) {
  if (current_time - state.last_spawn_time > state.spawn_interval) {
    spawn_enemy(state, rng);
    state.last_spawn_time = current_time;
  }
}

}  // namespace murk
