/*
 * Paints the view back to front: the walls overwrite the whole clip rectangle, so they come first.
 */
#include "render/view.hpp"

#include "render/ray_caster.hpp"
#include "render/sprites.hpp"

namespace murk {

void draw_3d(const GameState& state, DisplayState& display, Tint tint) {
  draw_walls(state, display, tint);
  draw_bullet_indicators(state, display, tint);
  draw_sprites(state, display, tint);
}

}  // namespace murk
