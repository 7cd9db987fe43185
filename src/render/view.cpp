#include "render/view.hpp"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "render/canvas.hpp"
#include "render/ray_caster.hpp"
#include "render/sprites.hpp"

namespace murk {

void draw_3d(const GameState& state, DisplayState& display, Tint tint) {
  // The clear, the walls, the monsters and the exit in one pass over the
  // screen, each row written once; the monsters' columns cover the walls'
  // as they would drawn after them.
  const auto walls = wall_columns(state, display, tint);
  std::vector<Column> columns(walls.begin(), walls.end());
  const std::size_t first_sprite = columns.size();
  add_sprite_columns(state, display, tint, columns);
  draw_columns(display.screen, columns, tint.apply(BLACK));
  if (state.player.bullets.empty()) {
    return;
  }
  // The shots' lines come between the walls and the sprites, and lie within
  // a few pixels of the centre: the sprites there are filled again over them.
  draw_bullet_indicators(state, display, tint);
  if (first_sprite == columns.size()) {
    return;
  }
  const double reach = INDICATOR_LENGTH + INDICATOR_WIDTH + 2.0;
  const double cx = display.WIDTH / 2;
  const double cy = display.HALF_HEIGHT;
  SDL_Surface* screen = display.screen;
  SDL_Rect whole{};
  SDL_GetClipRect(screen, &whole);
  const SDL_Rect centre{
      static_cast<int>(std::floor(cx - reach)), static_cast<int>(std::floor(cy - reach)),
      static_cast<int>(std::ceil(2 * reach)) + 1, static_cast<int>(std::ceil(2 * reach)) + 1};
  SDL_Rect area{};
  if (!SDL_IntersectRect(&whole, &centre, &area)) {
    return;
  }
  SDL_SetClipRect(screen, &area);
  for (std::size_t i = first_sprite; i < columns.size(); ++i) {
    const Column& c = columns[i];
    fill_rect(screen, c.x, c.y, c.w, c.h, c.color);
  }
  SDL_SetClipRect(screen, &whole);
}

}  // namespace murk
