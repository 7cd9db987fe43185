// The HUD font, found by family name through fontconfig.
#pragma once

#include <SDL_ttf.h>

#include <string>

namespace murk {

inline constexpr int HUD_FONT_SIZE = 24;

// The file fontconfig picks for a family at regular weight: the family
// itself when installed, otherwise its metric twin or the system's default.
// Empty when fontconfig knows no font at all.
std::string find_font_file(const std::string& family);

// Opens "Arial" at size 24, falling back to the default sans-serif font.
// Throws PlatformError when no font at all can be opened.
TTF_Font* load_hud_font();

}  // namespace murk
