#include "platform/font.hpp"

#include "app/platform_error.hpp"
#include "platform/program_folder.hpp"
#include "platform/sdl_error.hpp"

namespace murk {

// A page cannot reach the player's fonts: the game brings Liberation Sans,
// Arial's metric twin and the font the Linux build draws as Arial, so that
// the HUD looks the same.
TTF_Font* load_hud_font() {
  const std::string file = (program_folder() / "LiberationSans-Regular.ttf").string();
  SDL_ClearError();
  if (TTF_Font* font = TTF_OpenFont(file.c_str(), HUD_FONT_SIZE)) {
    return font;
  }
  throw PlatformError("cannot load the HUD font: " + sdl_error_or(file + " could not be opened"));
}

}  // namespace murk
