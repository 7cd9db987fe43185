// A path as SDL takes file names on every system: in UTF-8. A Windows path's
// own characters are wide.
#pragma once

#include <filesystem>
#include <string>

namespace murk {

inline std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace murk
