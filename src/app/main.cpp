// Murkhollow: start-up, the frames and shutdown.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>

#include "app/game.hpp"
#include "app/platform_error.hpp"
#include "platform/frame_loop.hpp"
#include "platform/process.hpp"
#include "platform/program_folder.hpp"
#include "platform/sdl_platform.hpp"

namespace {

// The game and the platform under it, from start-up to the last frame.
struct Running {
  murk::Game game;
  // The media libraries, the audio output, the window, the frame clock and
  // the HUD's font; a failure ends the program here.
  murk::SdlPlatform platform{game.display};

  Running() {
    murk::start_game(game, platform,
                     {.out = &std::cout,
                      .font = platform.font(),
                      .music_folder = murk::program_folder(),
                      .seed = std::random_device{}(),
                      .sound = &platform.sound()});
  }
  // The game's own media go before the platform does.
  ~Running() {
    murk::stop_music(game.music);
    game.hud = murk::Hud{};
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

// Says why the game cannot go on, once what it had opened is closed; the
// status the program ends with.
int failed(const murk::PlatformError& error) {
  murk::say_fatal(error.what());
  murk::show_failure(error.what());
  return 1;
}

}  // namespace

// With its arguments, which it ignores: on Windows SDL's own entry point
// calls this by the name SDL_main, declared so.
int main(int /*argc*/, char* /*argv*/[]) {
  murk::prepare_process();
  // Our own buffer, flushed line by line, instead of C stdio's.
  std::ios::sync_with_stdio(false);
  std::shared_ptr<Running> running;
  int status = 0;
  try {
    running = std::make_shared<Running>();
  } catch (const murk::PlatformError& error) {
    status = failed(error);
  }
  if (running != nullptr) {
    status = murk::run_frames([running = std::move(running)]() mutable -> std::optional<int> {
      try {
        murk::run_frame(running->game, running->platform);
      } catch (const murk::PlatformError& error) {
        running.reset();
        return failed(error);
      }
      return running->game.running ? std::nullopt : std::optional(0);
    });
  }
  // A thread left waiting on a sound server that does not answer can be
  // neither joined nor left to run while the libraries tear themselves down
  // at exit: the process ends here, at once.
  if (murk::sound_thread_abandoned()) {
    std::cout.flush();
    std::_Exit(status);
  }
  return status;
}
