/*
 * Lists a folder's tracks and picks one by level. The listing keeps the directory's unsorted
 * order, so picks by position depend on it.
 */
#include "audio/track_choice.hpp"

#include <string_view>
#include <system_error>

namespace murk {

namespace {

bool is_track_name(std::string_view name) {
  // Case counts: "a.MP3" is not a track.
  return name.ends_with(".mp3") || name.ends_with(".wav");
}

}  // namespace

std::vector<std::string> list_tracks(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error);
  // Whatever part of the listing could be read is used; an error ends it.
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (is_track_name(name)) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

std::optional<std::string> choose_track(int level, const std::vector<std::string>& names) {
  if (names.empty()) {
    return std::nullopt;
  }
  // Returned even if not listed; play_music checks that it exists.
  if (level == 2) {
    return "static_sound.mp3";
  }
  // A lone track serves level 3 too, as names[1] would be out of range.
  if (level == 1 || names.size() == 1) {
    return names[0];
  }
  return names[1];
}

}  // namespace murk
