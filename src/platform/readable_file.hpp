// Whether a file may be read, asked of the system before the mixer opens it:
// SDL_mixer's own failure would not say why.
#pragma once

#include <filesystem>

namespace murk {

// Whether this process may read the file, by its permissions as they stand.
bool may_read(const std::filesystem::path& path);

}  // namespace murk
