#include "render/ray_caster.hpp"

#include <cmath>

#include "render/canvas.hpp"
#include "world/map.hpp"

namespace murk {

namespace {

int march(double x, double y, double cos_a, double sin_a) {
  for (int d = 0; d < MAX_DEPTH; ++d) {
    // Each sample is the start plus direction times d, never a running sum,
    // so that rounding does not drift along the ray.
    if (is_wall(x + cos_a * d, y + sin_a * d)) {
      return d;
    }
  }
  return MAX_DEPTH;
}

}  // namespace

RayHits ray_casting(const GameState& state) {
  const Player& player = state.player;
  const double start = player.angle - FOV / 2;
  RayHits hits{};
  for (int r = 0; r < NUM_RAYS; ++r) {
    const double angle = start + r * DELTA_ANGLE;
    hits[r] = {march(player.x, player.y, std::cos(angle), std::sin(angle)), angle};
  }
  return hits;
}

void draw_walls(const GameState& state, DisplayState& display) {
  SDL_FillRect(display.screen, nullptr, SDL_MapRGB(display.screen->format, 0, 0, 0));
  const RayHits hits = ray_casting(state);
  for (int r = 0; r < NUM_RAYS; ++r) {
    // The perpendicular distance, so that a flat wall does not bow outward.
    const double corrected = hits[r].depth * std::cos(state.player.angle - hits[r].angle);
    const double height = PROJECTION / (corrected + DISTANCE_GUARD);
    // Rays that met nothing still give a thin grey bar unless the correction
    // is exactly 1, which leaves only the middle column black.
    const Color color = corrected < MAX_DEPTH ? GRAY : BLACK;
    fill_rect(display.screen, r * display.SCALE, display.HALF_HEIGHT - std::floor(height / 2),
              display.SCALE, height, color);
  }
}

}  // namespace murk
