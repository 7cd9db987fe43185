#include "platform/track_file.hpp"

#include <windows.h>

namespace murk {

// Windows' part of the track's file, which is opened as in a browser
// (sdl_only/track_file.cpp). Opened for reading and closed at once: Windows
// decides by the file's access list, which no permission bits describe.
bool may_read(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  CloseHandle(file);
  return true;
}

}  // namespace murk
