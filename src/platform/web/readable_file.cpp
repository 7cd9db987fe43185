#include "platform/readable_file.hpp"

#include <unistd.h>

namespace murk {

// The page's file system keeps permission bits as a POSIX one does.
bool may_read(const std::filesystem::path& path) {
  return access(path.c_str(), R_OK) == 0;
}

}  // namespace murk
