// The level-1 track really comes out of the mixer: SDL's disk driver writes
// the mixed output to a file, which must not be silent.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/music.hpp"
#include "support/fixture_folder.hpp"

namespace murk {
namespace {

TEST(MusicOutput, ASecondOfTheLevelOneTrackIsNotSilent) {
  const std::string driver = SDL_getenv("SDL_AUDIODRIVER") ? SDL_getenv("SDL_AUDIODRIVER") : "";
  ASSERT_EQ(driver, "disk") << "run through ctest, which selects the disk driver";
  // A copy: under sdl2-compat the string lies in SDL 3's own copy of the
  // environment, which SDL_Quit frees, and the file is read after it.
  const char* named = SDL_getenv("SDL_DISKAUDIOFILE");
  ASSERT_NE(named, nullptr);
  const std::string file = named;

  test::FixtureFolder folder("output");
  folder.add_track("creepy_music.mp3", "creepy_music.mp3");
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 4096), 0) << Mix_GetError();
  std::ostringstream out;
  MusicPlayer player;
  player.folder = folder.path();
  player.out = &out;
  play_music(1, player, 0.0);
  ASSERT_EQ(player.status.music_file, "creepy_music.mp3") << out.str();
  // The disk driver writes in real time; wait until a second has come out.
  const auto wanted = static_cast<std::streamoff>(44100 * 2 * 2);
  for (int i = 0; i < 100 && std::ifstream(file, std::ios::ate).tellg() < wanted; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop_music(player);
  Mix_CloseAudio();
  SDL_Quit();

  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> samples(44100 * 2);
  in.read(reinterpret_cast<char*>(samples.data()), wanted);
  ASSERT_EQ(in.gcount(), wanted);
  double energy = 0;
  int loud = 0;
  for (const std::int16_t s : samples) {
    energy += static_cast<double>(s) * s;
    loud += std::abs(s) > 1000 ? 1 : 0;
  }
  const double rms = std::sqrt(energy / samples.size());
  EXPECT_GT(rms, 500.0);
  EXPECT_GT(loud, 10000);
}

}  // namespace
}  // namespace murk
