/*
 * Caches one rendered surface per slot, so unchanged text costs only a blit.
 */
#include "render/text.hpp"

namespace murk {

void render_text(TTF_Font* font, TextSlot& slot, const std::string& text, Color color) {
  if (!slot.surface || slot.text != text || slot.color != color) {
    // A failed rendering leaves the surface null, so the next call tries again.
    slot.surface.reset(
        TTF_RenderUTF8_Blended(font, text.c_str(), {color.r, color.g, color.b, 255}));
    slot.text = text;
    slot.color = color;
  }
}

void blit_text(SDL_Surface* target, const TextSlot& slot, int x, int y) {
  if (!slot.surface) {
    return;
  }
  SDL_Rect where{x, y, 0, 0};
  SDL_BlitSurface(slot.surface.get(), nullptr, target, &where);
}

}  // namespace murk
