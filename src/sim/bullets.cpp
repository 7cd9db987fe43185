#include "sim/bullets.hpp"

#include <cmath>
#include <cstddef>

#include "world/map.hpp"

namespace murk {

void fire_bullet(GameState& state) {
  const Player& p = state.player;
  state.player.bullets.push_back({p.x, p.y, p.angle});
}

bool is_on_wall_test_grid(double coordinate) {
  // fmod is exact for every double; NaN and the infinities give NaN.
  return std::fmod(std::trunc(coordinate), WALL_TEST_GRID) == 0.0;
}

namespace {

bool is_inside_square(const Bullet& shot, const Enemy& enemy) {
  return std::abs(shot.x - enemy.x) < HIT_HALF_WIDTH && std::abs(shot.y - enemy.y) < HIT_HALF_WIDTH;
}

// Damages every monster whose square the shot lies in. Returns whether the
// shot hit anything, and so is spent.
bool apply_hits(const Bullet& shot, GameState& state) {
  bool spent = false;
  auto& enemies = state.enemies;
  for (std::size_t i = 0; i < enemies.size();) {
    Enemy& enemy = enemies[i];
    if (!is_inside_square(shot, enemy)) {
      ++i;
      continue;
    }
    enemy.health -= BULLET_DAMAGE;
    spent = true;
    if (enemy.health <= 0) {
      enemies.erase(enemies.begin() + static_cast<std::ptrdiff_t>(i));
      state.killed_monsters += 1;
    } else {
      ++i;
    }
  }
  return spent;
}

}  // namespace

void update_bullets(GameState& state, double dt) {
  const double d = BULLET_SPEED * dt;
  auto& bullets = state.player.bullets;
  // Spent shots are compacted out as the walk goes, so each shot that was
  // in flight when the step began is handled exactly once, in order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bullets.size(); ++i) {
    Bullet shot = bullets[i];
    shot.x += std::cos(shot.angle) * d;
    shot.y += std::sin(shot.angle) * d;
    // Walls are only tested on some frames, so a shot can pass a wall
    // between two tests; that is part of the game.
    const bool wall_test_due = is_on_wall_test_grid(shot.x) || is_on_wall_test_grid(shot.y);
    if (wall_test_due && is_wall(shot.x, shot.y)) {
      continue;
    }
    if (apply_hits(shot, state)) {
      continue;
    }
    bullets[kept++] = shot;
  }
  bullets.resize(kept);
}

}  // namespace murk
