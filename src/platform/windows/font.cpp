/*
 * Opens the HUD font from the first candidate that loads: Arial in the system's fonts folder, then
 * the bundled font in the program's folder.
 */
#include "platform/font.hpp"

#include <shlobj.h>
#include <windows.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/platform_error.hpp"
#include "platform/program_folder.hpp"
#include "platform/sdl_error.hpp"
#include "platform/utf8_path.hpp"

namespace murk {

namespace {

// Liberation Sans, Arial's metric twin, as the Linux build draws Arial too.
constexpr const char* BUNDLED_FONT = "LiberationSans-Regular.ttf";

std::optional<std::filesystem::path> windows_fonts_folder() {
  PWSTR known = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &known) == S_OK) {
    const std::filesystem::path folder(known);
    CoTaskMemFree(known);
    return folder;
  }
  // The shell call wants its pointer freed after a failure too; null is harmless here.
  CoTaskMemFree(known);
  wchar_t windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  // When the buffer is too small the call returns the size needed, so MAX_PATH or more means no
  // usable path.
  if (length == 0 || length >= MAX_PATH) {
    return std::nullopt;
  }
  return std::filesystem::path(windows) / L"Fonts";
}

}  // namespace

TTF_Font* load_hud_font() {
  std::vector<std::filesystem::path> files;
  if (const auto fonts = windows_fonts_folder()) {
    files.push_back(*fonts / L"arial.ttf");
  }
  files.push_back(program_folder() / BUNDLED_FONT);
  std::string reason = std::string("neither Arial nor ") + BUNDLED_FONT + " found";
  for (const auto& file : files) {
    std::error_code error;
    // With an error code passed, a path that cannot be examined is skipped like a missing one
    // instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) {
      continue;
    }
    SDL_ClearError();
    if (TTF_Font* font = TTF_OpenFont(utf8_path(file).c_str(), HUD_FONT_SIZE)) {
      return font;
    }
    // Kept while later files are merely missing: if Arial fails to open and the bundled file is
    // absent, Arial's failure is reported.
    reason = sdl_error_or(utf8_path(file) + " could not be opened");
  }
  throw PlatformError("cannot load the HUD font: " + reason);
}

}  // namespace murk
