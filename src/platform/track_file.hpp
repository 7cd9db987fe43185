// Whether a track may be opened, asked of the system before the mixer reads
// it: first whether this process may read its file at all, since SDL_mixer's
// own failure would not say why; then its file, opened here for the mixer to
// stream from rather than by the mixer from its path, so that only a regular
// file is ever read as a track: a pipe under a track's name would hold the
// game in open() until a writer came, a device may never end, and a
// directory has nothing to play.
#pragma once

#include <SDL_rwops.h>

#include <filesystem>
#include <string>

namespace murk {

// Whether this process may read the file, by its permissions as they stand.
bool may_read(const std::filesystem::path& path);

// Why a file that is there is still no track.
inline constexpr const char* NOT_A_REGULAR_FILE = "not a regular file";

struct TrackFile {
  SDL_RWops* stream = nullptr;  // the caller's to close; none on failure
  std::string error;            // why there is no stream
};

// Opens the file at `path`, symbolic links followed, if it is a regular file.
TrackFile open_track_file(const std::filesystem::path& path);

}  // namespace murk
