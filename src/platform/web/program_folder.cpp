#include "platform/program_folder.hpp"

namespace murk {

// The page's file system holds the game's own files in a folder of its own,
// packed with the page (see cmake/web.cmake), as an installed game's lie in
// a folder of their own.
std::filesystem::path program_folder() {
  return "/murkhollow";
}

}  // namespace murk
