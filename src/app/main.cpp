// Murkhollow: start-up, the frame loop and shutdown.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>

#include "app/game.hpp"
#include "app/platform_error.hpp"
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

int main() {
  // A reader of our diagnostic lines that goes away (a closed pipe) must not
  // end the game: the lines that follow are dropped instead.
  std::signal(SIGPIPE, SIG_IGN);
  // Our own buffer, flushed line by line, instead of C stdio's.
  std::ios::sync_with_stdio(false);
  int status = 0;
  try {
    status = run();
  } catch (const murk::PlatformError& error) {
    murk::say_fatal(error.what());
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
