// Each level's looping track, and the status the HUD shows of it.
#pragma once

#include <SDL_mixer.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "audio/music_status.hpp"

namespace murk {

inline constexpr int MUSIC_VOLUME = MIX_MAX_VOLUME / 2;

// Whether this process may read the file. A seam, so that a test running as
// root, whom permission bits do not stop, can still take the refused path.
using ReadableCheck = std::function<bool(const std::filesystem::path&)>;

bool may_read(const std::filesystem::path& path);

struct MusicPlayer {
  std::filesystem::path folder;  // the program's folder
  std::ostream* out = nullptr;
  ReadableCheck is_readable = may_read;
  MusicStatus status;
  Mix_Music* stream = nullptr;
};

// Halts what plays, then picks, checks and starts the level's track; every
// failure is reported and leaves the game running in silence.
void play_music(int level, MusicPlayer& player, double now);

// Halts and frees the current stream.
void stop_music(MusicPlayer& player);

}  // namespace murk
