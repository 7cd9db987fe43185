#include "render/view.hpp"

#include "render/ray_caster.hpp"
#include "render/sprites.hpp"

namespace murk {

void draw_3d(const GameState& state, DisplayState& display) {
  draw_walls(state, display);
  draw_bullet_indicators(state, display);
  draw_sprites(state, display);
}

}  // namespace murk
