/*
 * Tests read permission for the process's effective user and group, not the real ones.
 */
#include "platform/readable_file.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace murk {

bool may_read(const std::filesystem::path& path) {
  return faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

}  // namespace murk
