#include "platform/track_file.hpp"

#include <SDL_error.h>

#include <system_error>

#include "platform/utf8_path.hpp"

namespace murk {

// Where no pipe lies in a folder, the check and SDL's own open of the path
// serve: Windows keeps its pipes out of the folders (\\.\pipe\), so what the
// check finds there is a file or a directory, and one swapped in before SDL
// opens the path fails to open rather than waiting; a page's file system holds
// the files packed with it.
TrackFile open_track_file(const std::filesystem::path& path) {
  std::error_code error;
  const auto type = std::filesystem::status(path, error).type();
  if (error) {
    return {nullptr, error.message()};
  }
  if (type != std::filesystem::file_type::regular) {
    return {nullptr, NOT_A_REGULAR_FILE};
  }
  SDL_RWops* const stream = SDL_RWFromFile(utf8_path(path).c_str(), "rb");
  if (stream == nullptr) {
    return {nullptr, SDL_GetError()};
  }
  return {stream, {}};
}

}  // namespace murk
