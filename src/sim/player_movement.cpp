#include "sim/player_movement.hpp"

#include <cmath>

#include "world/diagnostic_lines.hpp"
#include "world/map.hpp"

namespace murk {

namespace {

// A step is taken whole or not at all: there is no sliding along walls.
void try_step(Player& player, double x, double y, std::ostream& out) {
  if (!is_free_for_player(x, y)) {
    return;
  }
  player.x = x;
  player.y = y;
  write_line(out, "Player pos: " + format_fixed(x, 2) + ", " + format_fixed(y, 2));
}

}  // namespace

bool is_free_for_player(double x, double y) {
  // Only the four axis points are probed; the diagonal corners of the
  // player's extent are deliberately left out.
  return !is_wall(x + PROBE_OFFSET, y) && !is_wall(x - PROBE_OFFSET, y) &&
         !is_wall(x, y + PROBE_OFFSET) && !is_wall(x, y - PROBE_OFFSET);
}

void move_player(GameState& state, const HeldKeys& keys, double dt, std::ostream& out,
                 const StartMusic& start_music) {
  Player& player = state.player;
  const double step = WALK_SPEED * dt;
  // Both walking steps use the heading as it stood before this frame's turn.
  if (keys.w) {
    write_line(out, "W pressed");
    try_step(player, player.x + std::cos(player.angle) * step,
             player.y + std::sin(player.angle) * step, out);
  }
  if (keys.s) {
    write_line(out, "S pressed");
    try_step(player, player.x - std::cos(player.angle) * step,
             player.y - std::sin(player.angle) * step, out);
  }
  if (keys.a) {
    write_line(out, "A pressed");
    player.angle -= TURN_RATE * dt;
  }
  if (keys.d) {
    write_line(out, "D pressed");
    player.angle += TURN_RATE * dt;
  }
  test_exit(state, start_music);
}

}  // namespace murk
