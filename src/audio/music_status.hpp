// The outcome of the latest track start, as the HUD shows it.
#pragma once

#include <optional>
#include <string>

namespace murk {

struct MusicStatus {
  std::optional<std::string> music_load_error;
  double music_error_time = 0.0;  // wall-clock seconds
  std::optional<std::string> music_file;
};

}  // namespace murk
