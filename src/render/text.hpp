// Text drawn through SDL_ttf, rendered again only when it changes.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "render/colors.hpp"
#include "render/surface_ptr.hpp"

namespace murk {

// One place on the HUD: it keeps the last text it rendered.
struct TextSlot {
  std::string text;
  Color color{};
  SurfacePtr surface;
};

// Renders the text into the slot unless the slot already holds it.
void render_text(TTF_Font* font, TextSlot& slot, const std::string& text, Color color);

// Blends the slot's rendering onto the target with its top-left corner at
// (x, y); nothing when the text could not be rendered.
void blit_text(SDL_Surface* target, const TextSlot& slot, int x, int y);

}  // namespace murk
