#pragma once

#include <filesystem>

namespace murk {

// The folder that holds the program's own files, found from where the running
// executable lives, never from the current directory: beside the executable
// in the build tree, or ../share/games/murkhollow from an installed games/.
std::filesystem::path program_folder();

}  // namespace murk
