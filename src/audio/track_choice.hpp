// Which file in the program's folder plays on which level.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace murk {

// Entry names ending exactly in ".mp3" or ".wav", of whatever kind, in the
// order the directory listing returns them. A folder that cannot be listed
// has none.
std::vector<std::string> list_tracks(const std::filesystem::path& folder);

// Level 2 always asks for "static_sound.mp3"; level 1 takes the first name,
// every later level the second (or the first when there is only one).
// Nothing when the list is empty.
std::optional<std::string> choose_track(int level, const std::vector<std::string>& names);

}  // namespace murk
