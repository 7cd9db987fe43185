// Text drawn through SDL_ttf, rendered again only when it changes.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "render/colors.hpp"
#include "render/surface_ptr.hpp"

namespace murk {

// One place on the HUD: it keeps the last text it rendered, and that text
// blended once over the one plain colour it was last drawn over.
struct TextSlot {
  std::string text;
  Color color{};
  SurfacePtr surface;
  SurfacePtr over_plain;
  Uint32 plain_pixel = 0;
};

// Renders the text into the slot unless the slot already holds it.
void render_text(TTF_Font* font, TextSlot& slot, const std::string& text, Color color);

// Blends the slot's rendering onto the target with its top-left corner at
// (x, y), as SDL's blit does; nothing when the text could not be rendered.
// Where the target holds one plain colour under the whole text, as the
// ceiling mostly is, the blend done once for that colour is copied instead.
void blit_text(SDL_Surface* target, TextSlot& slot, int x, int y);

}  // namespace murk
