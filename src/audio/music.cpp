/*
 * Keeps one music stream and the status that tells what plays or why nothing does. Starting a
 * level's track stops the old stream, picks a file, checks it and hands it to the mixer; a failure
 * on the way leaves an error in the status instead of a track name. The output_lost flag ties the
 * calls together: suspending sets it, resuming clears it and starts the track anew.
 */
#include "audio/music.hpp"

#include <system_error>

#include "audio/track_choice.hpp"
#include "platform/track_file.hpp"
#include "platform/utf8_path.hpp"
#include "world/diagnostic_lines.hpp"

namespace murk {

namespace {

void fail(MusicPlayer& player, std::string message, double now) {
  // Written before the move below empties the message.
  write_line(*player.out, message);
  player.status.music_load_error = std::move(message);
  player.status.music_error_time = now;
  // play_music names the track before trying it, so a failure has to take the name back.
  player.status.music_file.reset();
}

}  // namespace

void stop_music(MusicPlayer& player) {
  if (player.output_lost) {
    return;  // the stream went with the output
  }
  Mix_HaltMusic();
  if (player.stream != nullptr) {
    Mix_FreeMusic(player.stream);
    player.stream = nullptr;
  }
}

void play_music(int level, MusicPlayer& player, double now) {
  player.status.music_load_error.reset();
  stop_music(player);

  const auto name = choose_track(level, list_tracks(player.folder));
  if (!name) {
    fail(player, "No .mp3 or .wav files found in Murkhollow folder", now);
    return;
  }
  player.status.music_file = *name;
  const std::filesystem::path path = player.folder / *name;

  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    fail(player, "Music file '" + *name + "' not found", now);
    return;
  }
  if (!player.is_readable(path)) {
    fail(player, "Cannot read '" + *name + "': Permission denied", now);
    return;
  }
  const TrackFile file = open_track_file(path);
  if (file.stream == nullptr) {
    fail(player, "Error loading '" + *name + "': " + file.error, now);
    return;
  }
  // Tested only now, so a missing or unreadable file is reported ahead of the lost output. The
  // mixer has not taken the file yet, so it is closed by hand.
  if (player.output_lost) {
    SDL_RWclose(file.stream);
    fail(player, SOUND_OUTPUT_LOST, now);
    return;
  }

  // Typed by its name's ending, as the mixer types a file it opens itself;
  // the mixer closes the file, whether it plays or not.
  const Mix_MusicType type = name->ends_with(".wav") ? MUS_WAV : MUS_MP3;
  player.stream = Mix_LoadMUSType_RW(file.stream, type, SDL_TRUE);
  if (player.stream == nullptr) {
    fail(player, "Error loading '" + *name + "': " + Mix_GetError(), now);
    return;
  }
  Mix_VolumeMusic(MUSIC_VOLUME);
  if (Mix_PlayMusic(player.stream, -1) != 0) {
    // Copied first, as the mixer calls in stop_music may replace the error text.
    const std::string reason = Mix_GetError();
    stop_music(player);
    fail(player, "Error loading '" + *name + "': " + reason, now);
    return;
  }
  write_line(*player.out, "Playing music: " + utf8_path(path));
}

void suspend_music(MusicPlayer& player, double now) {
  if (!player.output_lost) {
    // Must precede the flag: once it is set, stop_music returns early and the stream would stay
    // allocated.
    stop_music(player);
    player.output_lost = true;
    fail(player, SOUND_OUTPUT_LOST, now);
  }
  // Also when the output was lost again before its return was taken.
  if (player.output != nullptr) {
    player.output->reopen();
  }
}

void resume_music(int level, MusicPlayer& player, double now) {
  if (!player.output_lost || (player.output != nullptr && !player.output->take_back())) {
    return;
  }
  // Cleared first, or play_music would fail again with the output still marked lost.
  player.output_lost = false;
  play_music(level, player, now);
}

}  // namespace murk
