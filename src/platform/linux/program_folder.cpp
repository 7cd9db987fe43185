/*
 * Derives a folder from the running executable's path: /usr/bin/x gives
 * /usr/share/games/murkhollow if that directory exists, else /usr/bin; an unreadable link gives an
 * empty path.
 */
#include "platform/program_folder.hpp"

#include <system_error>

namespace murk {

std::filesystem::path program_folder() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return {};
  }
  const auto beside = executable.parent_path();
  const auto installed = beside.parent_path() / "share" / "games" / "murkhollow";
  if (std::filesystem::is_directory(installed, error)) {
    return installed;
  }
  return beside;
}

}  // namespace murk
