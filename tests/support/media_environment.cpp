// Brings up what the media tests share: SDL's audio (through whichever driver
// the test's environment names), the mixer and the font renderer.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

namespace {

class MediaEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 4096), 0) << Mix_GetError();
  }
  void TearDown() override {
    Mix_CloseAudio();
    Mix_Quit();
    TTF_Quit();
    SDL_Quit();
  }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);

}  // namespace
