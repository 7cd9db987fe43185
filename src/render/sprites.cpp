#include "render/sprites.hpp"

#include <cmath>

#include "render/canvas.hpp"
#include "render/ray_caster.hpp"
#include "world/map.hpp"

namespace murk {

namespace {

// Brings the bearing difference into -pi..pi one whole turn at a time. The
// heading is never wrapped, so this runs once per accumulated turn. Returns
// false when the value is too large for a turn to change it, which would
// otherwise loop for ever.
bool reduce_by_turns(double& delta) {
  while (delta < -PI) {
    const double next = delta + 2 * PI;
    if (next == delta) {
      return false;
    }
    delta = next;
  }
  while (delta > PI) {
    const double next = delta - 2 * PI;
    if (next == delta) {
      return false;
    }
    delta = next;
  }
  return delta == delta;  // NaN is never in view
}

bool is_in_sight(const Player& player, double dx, double dy, double distance) {
  const int steps = static_cast<int>(std::floor(distance / SIGHT_STEP));
  for (int i = 1; i < steps; ++i) {
    if (is_wall(player.x + dx * i / steps, player.y + dy * i / steps)) {
      return false;
    }
  }
  return true;
}

// A flat column for an object in range, in view and in sight.
void add_sprite(const GameState& state, const DisplayState& display, double x, double y,
                Color color, std::vector<Column>& columns) {
  const Player& player = state.player;
  const double dx = x - player.x;
  const double dy = y - player.y;
  const double distance = std::hypot(dx, dy);
  // The negated form also turns away NaN before the step count is taken.
  if (!(distance < MAX_DEPTH)) {
    return;
  }
  double delta = std::atan2(dy, dx) - player.angle;
  if (!reduce_by_turns(delta)) {
    return;
  }
  if (!(-FOV / 2 < delta && delta < FOV / 2)) {
    return;
  }
  if (!is_in_sight(player, dx, dy, distance)) {
    return;
  }
  // The straight distance, without the walls' fish-eye correction, and the
  // left edge (not the centre) at the projected direction.
  const double h = PROJECTION / (distance + DISTANCE_GUARD);
  const double left = (delta + FOV / 2) / FOV * display.WIDTH;
  columns.push_back({left, static_cast<double>(display.SCALE),
                     display.HALF_HEIGHT - std::floor(h / 2), h, color});
}

}  // namespace

void draw_bullet_indicators(const GameState& state, DisplayState& display, Tint tint) {
  const Color color = tint.apply(RED);
  const double cx = display.WIDTH / 2;
  const double cy = display.HALF_HEIGHT;
  // Shots with one heading draw one and the same line. Shots that no wall
  // test ever catches pile up in long runs of one heading (fired along an
  // axis without turning, they can fly for ever), so a run is drawn once:
  // hours of firing into the void leave the frame as quick as the first shot.
  const double* previous = nullptr;
  for (const Bullet& shot : state.player.bullets) {
    if (previous != nullptr && *previous == shot.angle) {
      continue;
    }
    previous = &shot.angle;
    draw_thick_line(display.screen, cx, cy, cx + std::cos(shot.angle) * INDICATOR_LENGTH,
                    cy + std::sin(shot.angle) * INDICATOR_LENGTH, INDICATOR_WIDTH, color);
  }
}

void add_sprite_columns(const GameState& state, const DisplayState& display, Tint tint,
                        std::vector<Column>& columns) {
  for (const Enemy& enemy : state.enemies) {
    add_sprite(state, display, enemy.x, enemy.y, tint.apply(GREEN), columns);
  }
  if (state.exit_pos) {
    add_sprite(state, display, state.exit_pos->x, state.exit_pos->y, tint.apply(BLUE), columns);
  }
}

}  // namespace murk
