// Murkhollow: start-up, the frame loop and shutdown.
#include <cstdlib>
#include <iostream>
#include <random>

#include "app/game.hpp"
#include "app/platform_error.hpp"
#include "platform/process.hpp"
#include "platform/program_folder.hpp"
#include "platform/sdl_platform.hpp"

namespace {

int run() {
  murk::Game game;
  // The media libraries, the audio output, the window, the frame clock and
  // the HUD's font; a failure ends the program here.
  murk::SdlPlatform platform(game.display);
  // However run() ends, the game's own media go before the platform does.
  struct ReleaseMedia {
    murk::Game& game;
    ~ReleaseMedia() {
      murk::stop_music(game.music);
      game.hud = murk::Hud{};
    }
  } release{game};
  murk::start_game(game, platform,
                   {.out = &std::cout,
                    .font = platform.font(),
                    .music_folder = murk::program_folder(),
                    .seed = std::random_device{}(),
                    .sound = &platform.sound()});

  while (game.running) {
    murk::run_frame(game, platform);
  }
  return 0;
}

}  // namespace

// With its arguments, which it ignores: on Windows SDL's own entry point
// calls this by the name SDL_main, declared so.
int main(int /*argc*/, char* /*argv*/[]) {
  murk::prepare_process();
  // Our own buffer, flushed line by line, instead of C stdio's.
  std::ios::sync_with_stdio(false);
  int status = 0;
  try {
    status = run();
  } catch (const murk::PlatformError& error) {
    murk::say_fatal(error.what());
    murk::show_failure(error.what());
    status = 1;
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
