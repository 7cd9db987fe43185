#include "render/text.hpp"

#include <cstring>

#include "render/canvas.hpp"

namespace murk {

namespace {

// Whether every pixel of the rectangle, which lies inside the surface, is
// the first one's.
bool is_plain(SDL_Surface* surface, const SDL_Rect& rect, Uint32& pixel) {
  pixel = pixel_row(surface, rect.y)[rect.x];
  // The view under the HUD has mostly just left the cache: all its lines
  // asked for at once rather than one after another.
  for (int row = rect.y; row < rect.y + rect.h; ++row) {
    const Uint32* line = pixel_row(surface, row) + rect.x;
    for (int col = 0; col < rect.w; col += 16) {
      __builtin_prefetch(line + col);
    }
    __builtin_prefetch(line + rect.w - 1);
  }
  for (int row = rect.y; row < rect.y + rect.h; ++row) {
    const Uint32* line = pixel_row(surface, row) + rect.x;
    // Compared as a whole, which the compiler may do several at a time.
    bool same = true;
    for (int col = 0; col < rect.w; ++col) {
      same &= line[col] == pixel;
    }
    if (!same) {
      return false;
    }
  }
  return true;
}

}  // namespace

void render_text(TTF_Font* font, TextSlot& slot, const std::string& text, Color color) {
  if (!slot.surface || slot.text != text || slot.color != color) {
    slot.surface.reset(
        TTF_RenderUTF8_Blended(font, text.c_str(), {color.r, color.g, color.b, 255}));
    slot.over_plain.reset();
    slot.text = text;
    slot.color = color;
  }
}

void blit_text(SDL_Surface* target, TextSlot& slot, int x, int y) {
  SDL_Surface* text = slot.surface.get();
  if (text == nullptr) {
    return;
  }
  SDL_Rect where{x, y, text->w, text->h};
  const SDL_Rect& clip = target->clip_rect;
  // The copy needs the whole text inside the clip, in 32-bit pixels that may
  // be read without a lock; anything else is SDL's to blend.
  const bool inside = x >= clip.x && y >= clip.y && x + text->w <= clip.x + clip.w &&
                      y + text->h <= clip.y + clip.h;
  Uint32 pixel = 0;
  if (!inside || text->w <= 0 || text->h <= 0 || target->format->BytesPerPixel != 4 ||
      SDL_MUSTLOCK(target) || !is_plain(target, where, pixel)) {
    SDL_BlitSurface(text, nullptr, target, &where);
    return;
  }
  // Made by SDL's own blend into a surface of the target's format, so the
  // copy holds the very pixels that blending onto the target would give.
  SDL_Surface* over = slot.over_plain.get();
  if (over == nullptr || over->format->format != target->format->format ||
      slot.plain_pixel != pixel) {
    slot.over_plain.reset(
        SDL_CreateRGBSurfaceWithFormat(0, text->w, text->h, 32, target->format->format));
    over = slot.over_plain.get();
    if (over == nullptr || SDL_FillRect(over, nullptr, pixel) != 0 ||
        SDL_BlitSurface(text, nullptr, over, nullptr) != 0) {
      slot.over_plain.reset();
      SDL_BlitSurface(text, nullptr, target, &where);
      return;
    }
    slot.plain_pixel = pixel;
  }
  for (int row = 0; row < text->h; ++row) {
    std::memcpy(pixel_row(target, y + row) + x, pixel_row(over, row),
                static_cast<std::size_t>(text->w) * 4);
  }
}

}  // namespace murk
