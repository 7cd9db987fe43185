#include "platform/track_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

namespace murk {

namespace {

TrackFile failure(std::string error) {
  return {nullptr, std::move(error)};
}

std::string last_error() {
  return std::generic_category().message(errno);
}

}  // namespace

bool may_read(const std::filesystem::path& path) {
  return faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

TrackFile open_track_file(const std::filesystem::path& path) {
  // Looked at first, so that what is not a regular file is never opened at
  // all: opening a device can act on it.
  struct stat seen {};
  if (stat(path.c_str(), &seen) != 0) {
    return failure(last_error());
  }
  if (!S_ISREG(seen.st_mode)) {
    return failure(NOT_A_REGULAR_FILE);
  }
  // Replaced since by a pipe, it opens at once without a writer, and what
  // was opened is judged again.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return failure(last_error());
  }
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    return failure(NOT_A_REGULAR_FILE);
  }
  // The mixer reads it as it plays, in blocking reads as from any file.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* const file = fdopen(fd, "rb");
  if (file == nullptr) {
    const std::string error = last_error();
    close(fd);
    return failure(error);
  }
  SDL_RWops* const stream = SDL_RWFromFP(file, SDL_TRUE);
  if (stream == nullptr) {
    fclose(file);
    return failure(SDL_GetError());
  }
  return {stream, {}};
}

}  // namespace murk
