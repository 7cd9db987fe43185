// The sound output handed between threads, on SDL's dummy driver: a real
// device, opened and reopened, that never goes away by itself.
#include "platform/sound_output.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace murk {
namespace {

// Counts the calls that say the output is back, and on which thread.
struct Returns {
  std::mutex mutex;
  std::condition_variable came;
  int count = 0;
  std::thread::id thread;

  void operator()() {
    const std::lock_guard lock(mutex);
    ++count;
    thread = std::this_thread::get_id();
    came.notify_all();
  }
  bool wait_for(int wanted) {
    std::unique_lock lock(mutex);
    return came.wait_for(lock, std::chrono::seconds(10), [&] { return count >= wanted; });
  }
};

class SoundOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override {
    output.close();
    SDL_Quit();
  }

  // The device as the mixer has it, or nothing when it is closed.
  static std::string device() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
      return "closed";
    }
    return std::to_string(frequency) + " Hz, " + std::to_string(channels) + " channels on " +
           SDL_GetCurrentAudioDriver();
  }

  Returns returns;
  SoundOutput output{[this] { returns(); }};
};

TEST_F(SoundOutputTest, OpensAndIsOpenedAgainOnAThreadOfItsOwn) {
  ASSERT_EQ(SDL_getenv("SDL_AUDIODRIVER"), std::string("dummy"));
  EXPECT_EQ(output.open(), std::nullopt);
  EXPECT_EQ(device(), "44100 Hz, 2 channels on dummy");
  EXPECT_FALSE(output.take_back());  // nothing was lost

  output.reopen();
  ASSERT_TRUE(returns.wait_for(1));
  EXPECT_NE(returns.thread, std::this_thread::get_id());
  EXPECT_TRUE(output.take_back());
  EXPECT_FALSE(output.take_back());  // once
  EXPECT_EQ(device(), "44100 Hz, 2 channels on dummy");

  output.close();
  EXPECT_EQ(device(), "closed");
  EXPECT_EQ(returns.count, 1);
  EXPECT_FALSE(sound_thread_abandoned());
}

TEST_F(SoundOutputTest, LostAgainBeforeItWasTakenBackItIsOpenedAnew) {
  ASSERT_EQ(output.open(), std::nullopt);
  output.reopen();
  ASSERT_TRUE(returns.wait_for(1));
  output.reopen();
  ASSERT_TRUE(returns.wait_for(2));
  EXPECT_TRUE(output.take_back());
  EXPECT_EQ(device(), "44100 Hz, 2 channels on dummy");
  // Whatever was under way is over; no third return comes.
  output.close();
  EXPECT_EQ(returns.count, 2);
}

TEST_F(SoundOutputTest, ClosingBeforeTheReturnIsTakenClosesTheReopenedDevice) {
  ASSERT_EQ(output.open(), std::nullopt);
  output.reopen();
  ASSERT_TRUE(returns.wait_for(1));
  output.close();
  EXPECT_EQ(device(), "closed");
  EXPECT_FALSE(output.take_back());
}

// SDL 2 names the game's own device in a removal; SDL 3 names it 0 when it
// keeps the game's device for the next default, which is a loss only when no
// device is left (the e2e sound tests kill a real server for that).
TEST_F(SoundOutputTest, ARemovalIsALossWhenItNamesTheGamesDeviceOnly) {
  ASSERT_EQ(output.open(), std::nullopt);
  EXPECT_TRUE(output.lost_with(2));
  EXPECT_FALSE(output.lost_with(0));  // the dummy driver still lists its device
  output.reopen();
  // Asked while the opening thread has the output: a loss already under way.
  EXPECT_FALSE(output.lost_with(0));
  ASSERT_TRUE(returns.wait_for(1));
  EXPECT_TRUE(output.take_back());
  EXPECT_FALSE(output.lost_with(0));
}

TEST_F(SoundOutputTest, ADriverThatDoesNotExistIsNamed) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "nonexistent", SDL_HINT_OVERRIDE);
  EXPECT_EQ(output.open(), "Audio target 'nonexistent' not available");
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  output.reopen();  // there is nothing to reopen
  EXPECT_EQ(device(), "closed");
}

}  // namespace
}  // namespace murk
