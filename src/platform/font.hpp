// The HUD font: Arial, found where the system keeps its fonts.
#pragma once

#include <SDL_ttf.h>

namespace murk {

inline constexpr int HUD_FONT_SIZE = 24;

// Opens Arial at size 24, falling back to a default font: the system's
// sans-serif or one that comes with the game.
// Throws PlatformError when no font at all can be opened.
TTF_Font* load_hud_font();

}  // namespace murk
