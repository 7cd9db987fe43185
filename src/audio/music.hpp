// Each level's looping track, and the status the HUD shows of it.
#pragma once

#include <SDL_mixer.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "audio/music_status.hpp"
#include "platform/sound_output.hpp"
#include "platform/track_file.hpp"

namespace murk {

inline constexpr int MUSIC_VOLUME = MIX_MAX_VOLUME / 2;

// Shown like the other music failures: on standard output once, in red on
// the HUD for ten seconds, the music line empty after that until the track
// plays again. It says that the silence is not the track's fault and that
// the player need do nothing.
inline constexpr const char* SOUND_OUTPUT_LOST =
    "Sound output lost: the music resumes when it is back";

// Whether this process may read the file. A seam, so that a test running as
// root, whom permission bits do not stop, can still take the refused path.
using ReadableCheck = std::function<bool(const std::filesystem::path&)>;

struct MusicPlayer {
  std::filesystem::path folder;  // the program's folder
  std::ostream* out = nullptr;
  ReadableCheck is_readable = may_read;
  MusicStatus status;
  Mix_Music* stream = nullptr;
  // The output the music plays through, opened again in the background once
  // lost; none where a test opens the mixer itself and plays a loss by hand.
  SoundOutput* output = nullptr;
  // From the output's loss until it is back: the mixer is not ours to call.
  bool output_lost = false;
};

// Halts what plays, then picks, checks and starts the level's track; every
// failure is reported and leaves the game running in silence. While the
// output is lost the track is picked and checked as usual, and the loss is
// what is reported: resume_music plays it.
void play_music(int level, MusicPlayer& player, double now);

// SDL reported the output lost: the music lets go of it, the loss is
// reported, and the output is opened again in the background.
void suspend_music(MusicPlayer& player, double now);

// The output is back: the current level's track plays again.
void resume_music(int level, MusicPlayer& player, double now);

// Halts and frees the current stream.
void stop_music(MusicPlayer& player);

}  // namespace murk
