/*
 * Loads the HUD font by asking fontconfig for a file per family, Arial first and then sans-serif,
 * and keeping the first one that SDL_ttf opens. When neither opens, the last recorded reason goes
 * into the PlatformError.
 */
#include "platform/font.hpp"

#include <fontconfig/fontconfig.h>

#include "app/platform_error.hpp"
#include "platform/linux/font_match.hpp"
#include "platform/sdl_error.hpp"

namespace murk {

std::string find_font_file(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* path = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    // The string belongs to match, so it is copied here, before match is destroyed.
    file = reinterpret_cast<const char*>(path);
  }
  if (match != nullptr) {
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

TTF_Font* load_hud_font() {
  std::string reason = "fontconfig found no font file";
  for (const char* family : {"Arial", "sans-serif"}) {
    const std::string file = find_font_file(family);
    if (file.empty()) {
      continue;
    }
    // An error left over from earlier calls could otherwise pass for this file's failure in
    // reason.
    SDL_ClearError();
    if (TTF_Font* font = TTF_OpenFont(file.c_str(), HUD_FONT_SIZE)) {
      return font;
    }
    reason = sdl_error_or(file + " could not be opened");
  }
  throw PlatformError("cannot load the HUD font: " + reason);
}

}  // namespace murk
