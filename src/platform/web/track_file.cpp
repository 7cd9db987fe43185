#include "platform/track_file.hpp"

#include <unistd.h>

namespace murk {

// The browser's part of the track's file, which is opened as on Windows
// (sdl_only/track_file.cpp). The page's file system keeps permission bits
// as a POSIX one does.
bool may_read(const std::filesystem::path& path) {
  return access(path.c_str(), R_OK) == 0;
}

}  // namespace murk
