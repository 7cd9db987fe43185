/*
 * Runs the music player against throwaway folders and checks what it prints, what its status
 * records and whether the mixer is playing. One-shot tests go through play(), which builds a fresh
 * player, starts a level and hands back a snapshot, and expect_failure() holds the checks that
 * failures share. The last two tests keep a single player across several calls, since they check
 * what one call leaves behind for the next. SDL_mixer has one music channel for the whole process,
 * so a test that starts a track has to stop it before the next one looks.
 */
#include "audio/music.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "support/fixture_folder.hpp"

namespace murk {
namespace {

using test::FixtureFolder;

struct Outcome {
  std::string output;
  MusicStatus status;
  bool playing;
};

// The snapshot is taken before stop_music, because Mix_PlayingMusic would report silence
// afterwards. It holds copies, so it stays usable once the local player and stream are gone.
Outcome play(const FixtureFolder& folder, int level, ReadableCheck readable = may_read) {
  std::ostringstream out;
  MusicPlayer player;
  player.folder = folder.path();
  player.out = &out;
  player.is_readable = std::move(readable);
  play_music(level, player, 123.5);
  Outcome outcome{out.str(), player.status, Mix_PlayingMusic() != 0};
  stop_music(player);
  return outcome;
}

// Every failure leaves the game silent, with the message on standard output
// and in the status, stamped with the time, and no track named.
void expect_failure(const Outcome& o, const std::string& message_start) {
  // A fatal assertion returns from this helper only, which keeps the dereferences below from
  // touching an empty optional.
  ASSERT_TRUE(o.status.music_load_error) << o.output;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // Messages such as "Error loading 'noise.mp3': " leave the rest of the text open.
  EXPECT_EQ(o.status.music_load_error->rfind(message_start, 0), 0u) << *o.status.music_load_error;
  EXPECT_EQ(o.output, *o.status.music_load_error + "\n");
  EXPECT_EQ(o.status.music_error_time, 123.5);
  EXPECT_FALSE(o.status.music_file);
  EXPECT_FALSE(o.playing);
}

TEST(PlayMusic, BadFoldersGiveTheirMessageAndSilence) {
  struct Case {
    const char* what;
    std::function<void(const FixtureFolder&)> fill;
    // The level matters because level 2 asks for static_sound.mp3 by name: a folder with only
    // creepy_music.mp3 fails there, though other levels could play it.
    int level;
    std::string message;
  };
  const Case cases[] = {
      {"empty", [](const FixtureFolder&) {}, 1, "No .mp3 or .wav files found in Murkhollow folder"},
      {"empty on level 3", [](const FixtureFolder&) {}, 3,
       "No .mp3 or .wav files found in Murkhollow folder"},
      {"capitalised endings",
       [](const FixtureFolder& f) {
         // Both files have real audio endings apart from their case, so the expected "No .mp3 or
         // .wav files" message shows that endings are matched case-sensitively.
         f.add_track("LOUD.MP3", "creepy_music.mp3");
         f.add_wav("tone.WAV");
       },
       1, "No .mp3 or .wav files found in Murkhollow folder"},
      {"zero bytes", [](const FixtureFolder& f) { f.add_bytes("empty.mp3", ""); }, 1,
       "Error loading 'empty.mp3': "},
      {"corrupt",
       [](const FixtureFolder& f) { f.add_bytes("noise.mp3", std::string(5000, '\x5a')); }, 1,
       "Error loading 'noise.mp3': "},
      {"no static_sound.mp3 on level 2",
       [](const FixtureFolder& f) { f.add_track("creepy_music.mp3", "creepy_music.mp3"); }, 2,
       "Music file 'static_sound.mp3' not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureFolder folder("bad");
    c.fill(folder);
    expect_failure(play(folder, c.level), c.message);
  }
}

// Whatever else the folder holds under a track's name is refused before the
// mixer sees it; a pipe no one writes to would otherwise hold the game in
// open() for good (this test then ends at ctest's time limit).
TEST(PlayMusic, OnlyARegularFileIsLoaded) {
  struct Case {
    const char* what;
    std::function<void(const FixtureFolder&)> fill;
    std::string message;
  };
  // Starts with the quote that closes the file name, so "Error loading 'pipe.mp3" + refused gives
  // the whole message.
  const std::string refused = "': not a regular file";
  const Case cases[] = {
      {"a named pipe", [](const FixtureFolder& f) { f.add_fifo("pipe.mp3"); },
       "Error loading 'pipe.mp3" + refused},
      {"a folder", [](const FixtureFolder& f) { f.add_folder("dir.mp3"); },
       "Error loading 'dir.mp3" + refused},
      {"a link to a device", [](const FixtureFolder& f) { f.add_link("null.wav", "/dev/null"); },
       "Error loading 'null.wav" + refused},
      {"a link to a named pipe",
       [](const FixtureFolder& f) {
         // The pipe's own name has no track ending, so linked.mp3 is the only candidate and the
         // message must name the link, not its target.
         f.add_fifo("pipe");
         f.add_link("linked.mp3", "pipe");
       },
       "Error loading 'linked.mp3" + refused},
      {"a link to nothing", [](const FixtureFolder& f) { f.add_link("gone.mp3", "nowhere.mp3"); },
       "Music file 'gone.mp3' not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureFolder folder("irregular");
    c.fill(folder);
    const Outcome o = play(folder, 1);
    expect_failure(o, c.message);
    // The prefix check above would accept trailing text; here the message is known in full.
    EXPECT_EQ(o.status.music_load_error, c.message);
  }

  // Links as such are not refused: one that leads to a regular file plays, and is reported under
  // the link's name.
  FixtureFolder folder("linked");
  folder.add_wav("tone");
  folder.add_link("linked.wav", "tone");
  const Outcome o = play(folder, 1);
  EXPECT_EQ(o.output, "Playing music: " + (folder.path() / "linked.wav").string() + "\n");
  EXPECT_EQ(o.status.music_file, "linked.wav");
  EXPECT_TRUE(o.playing);
}

TEST(PlayMusic, AnUnreadableTrackIsRefusedBeforeLoading) {
  FixtureFolder folder("unreadable");
  folder.add_track("creepy_music.mp3", "creepy_music.mp3");
  // The track itself is playable, so the refusal can come only from this check. Passing it in
  // keeps the result independent of file modes and of the user running the test.
  const Outcome o = play(folder, 1, [](const std::filesystem::path&) { return false; });
  expect_failure(o, "Cannot read 'creepy_music.mp3': Permission denied");
  EXPECT_EQ(*o.status.music_load_error, "Cannot read 'creepy_music.mp3': Permission denied");
}

TEST(PlayMusic, AWavAlonePlaysOnEveryLevelButTwo) {
  FixtureFolder folder("wav");
  folder.add_wav("tone.wav");
  // With a single track, level 3 falls back to it instead of wanting a second one.
  for (const int level : {1, 3, 4}) {
    const Outcome o = play(folder, level);
    EXPECT_EQ(o.output, "Playing music: " + (folder.path() / "tone.wav").string() + "\n");
    EXPECT_FALSE(o.status.music_load_error);
    EXPECT_EQ(o.status.music_file, "tone.wav");
    EXPECT_TRUE(o.playing);
  }
}

TEST(PlayMusic, BothTracksFollowTheListingOrder) {
  FixtureFolder folder("both");
  folder.add_track("creepy_music.mp3", "creepy_music.mp3");
  folder.add_track("static_sound.mp3", "static_sound.mp3");
  // The order of a directory_iterator is unspecified, so the expectation is read from the folder.
  // If static_sound.mp3 is listed first, level 1 must play it and level 3 creepy_music.mp3.
  std::vector<std::string> listed;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    listed.push_back(entry.path().filename().string());
  }
  const std::pair<int, std::string> expected[] = {
      {1, listed[0]}, {2, "static_sound.mp3"}, {3, listed[1]}};
  for (const auto& [level, name] : expected) {
    const Outcome o = play(folder, level);
    EXPECT_EQ(o.output, "Playing music: " + (folder.path() / name).string() + "\n");
    EXPECT_EQ(o.status.music_file, name);
    EXPECT_TRUE(o.playing);
  }
}

// A player over a folder that holds one tone, the track of every level but 2.
struct TonePlayer {
  explicit TonePlayer(const std::string& name) : folder(name) {
    folder.add_wav("tone.wav");
    // The player points at this object's own stream, so a TonePlayer must stay where it was built.
    player.folder = folder.path();
    player.out = &out;
  }
  FixtureFolder folder;
  std::ostringstream out;
  MusicPlayer player;
};

TEST(PlayMusic, HaltsThePreviousTrackEvenWhenTheNextFails) {
  TonePlayer tone("halt");
  MusicPlayer& player = tone.player;
  play_music(1, player, 5.0);
  ASSERT_TRUE(Mix_PlayingMusic());
  // A volume of -1 only queries the current one.
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
  // Only failures stamp the time, so the 5.0 passed in leaves no trace.
  EXPECT_EQ(player.status.music_error_time, 0.0);
  play_music(2, player, 6.0);
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_EQ(player.status.music_load_error, "Music file 'static_sound.mp3' not found");
  // A later success clears the error but keeps its time.
  play_music(3, player, 7.0);
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_FALSE(player.status.music_load_error);
  EXPECT_EQ(player.status.music_error_time, 6.0);
  stop_music(player);
}

// While the output is away the mixer is not called: a level's track is still
// chosen and checked, and the loss is what is reported. Its return plays the
// level's track again.
TEST(PlayMusic, ALostOutputSilencesTheMusicUntilItIsBack) {
  TonePlayer tone("lost");
  MusicPlayer& player = tone.player;
  std::ostringstream& out = tone.out;
  play_music(1, player, 5.0);
  ASSERT_TRUE(Mix_PlayingMusic());
  const std::string playing = "Playing music: " + (tone.folder.path() / "tone.wav").string() + "\n";
  const std::string lost = std::string(SOUND_OUTPUT_LOST) + "\n";

  out.str("");
  suspend_music(player, 10.0);
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_EQ(player.stream, nullptr);
  EXPECT_EQ(player.status.music_load_error, SOUND_OUTPUT_LOST);
  EXPECT_EQ(player.status.music_error_time, 10.0);
  EXPECT_FALSE(player.status.music_file);
  // The output is compared after both calls, so a second message would show up as an extra line.
  suspend_music(player, 10.5);  // the same loss, told again
  EXPECT_EQ(out.str(), lost);

  struct Advance {
    int level;
    std::string message;
  };
  // The missing file outranks the loss: level 3 finds tone.wav and reports the lost output, while
  // level 2 fails earlier, on its track.
  const Advance advances[] = {{3, SOUND_OUTPUT_LOST},
                              {2, "Music file 'static_sound.mp3' not found"}};
  // The calls get 11.0 and 12.0, so a time left over from the suspension at 10.0 or from the
  // previous call would be noticed.
  double now = 11.0;
  for (const Advance& a : advances) {
    SCOPED_TRACE(a.level);
    out.str("");
    play_music(a.level, player, now);
    EXPECT_EQ(out.str(), a.message + "\n");
    EXPECT_EQ(player.status.music_load_error, a.message);
    EXPECT_EQ(player.status.music_error_time, now);
    EXPECT_FALSE(player.status.music_file);
    EXPECT_FALSE(Mix_PlayingMusic());
    now += 1.0;
  }

  out.str("");
  resume_music(3, player, 20.0);
  EXPECT_EQ(out.str(), playing);
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_FALSE(player.status.music_load_error);
  EXPECT_EQ(player.status.music_file, "tone.wav");
  resume_music(3, player, 21.0);  // not lost: nothing to do
  // The stream was not cleared after the first resume, so a single line proves that the second
  // printed nothing.
  EXPECT_EQ(out.str(), playing);
  stop_music(player);
}

}  // namespace
}  // namespace murk
