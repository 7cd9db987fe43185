// Murkhollow: start-up, the frame loop and shutdown.
#include <csignal>
#include <iostream>
#include <random>

#include "app/game.hpp"
#include "app/platform_error.hpp"
#include "app/program_folder.hpp"
#include "app/sdl_platform.hpp"

namespace {

int run() {
  murk::Game game;
  game.out = &std::cout;
  // Start-up steps 1 to 5: platform, audio output, window, clock, font.
  murk::SdlPlatform platform(game.display);
  // However run() ends, the game's own media go before the platform does.
  struct ReleaseMedia {
    murk::Game& game;
    ~ReleaseMedia() {
      murk::stop_music(game.music);
      game.hud = murk::Hud{};
    }
  } release{game};
  game.hud.font = platform.font();
  // 6. The world's initial state.
  game.state = murk::GameState{};
  game.rng.seed(std::random_device{}());
  // 7. The spawn timer starts now.
  game.state.last_spawn_time = platform.wall_clock();
  // 8. No music status yet.
  game.music.status = murk::MusicStatus{};
  game.music.folder = murk::program_folder();
  game.music.out = game.out;
  // 9. The level-1 track.
  murk::play_music(game.state.level, game.music, platform.wall_clock());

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
  try {
    return run();
  } catch (const murk::PlatformError& error) {
    std::cerr << "murkhollow: " << error.what() << std::endl;
    return 1;
  }
}
