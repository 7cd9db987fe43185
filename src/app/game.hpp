// Everything the shell keeps for the life of the process, and the frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <vector>

#include "app/display_state.hpp"
#include "app/frame_platform.hpp"
#include "audio/music.hpp"
#include "render/hud.hpp"
#include "render/view.hpp"
#include "sim/bullets.hpp"
#include "sim/enemies.hpp"
#include "sim/player_movement.hpp"
#include "world/diagnostic_lines.hpp"
#include "world/game_state.hpp"
#include "world/input.hpp"
#include "world/level.hpp"
#include "world/random.hpp"

namespace murk {

struct Game {
  bool running = true;
  GameState state;
  DisplayState display;
  MusicPlayer music;
  Hud hud;
  Rng rng;
  std::ostream* out = nullptr;
  std::vector<Command> commands;  // reused by every frame's event drain
};

// What differs when a game is set up in the program, a test or the
// benchmark. The display is the platform's to fill.
struct GameSetup {
  std::ostream* out = nullptr;  // the diagnostic lines
  TTF_Font* font = nullptr;     // the HUD's
  std::filesystem::path music_folder{};
  std::uint64_t seed = 0;        // of the generator behind spawns and exits
  SoundOutput* sound = nullptr;  // the platform's, opened again when lost
};

// The rest of start-up once the platform is up: the world in its initial
// state, the spawn timer running from now, no music status yet, and the
// level-1 track.
template <FramePlatform Platform>
void start_game(Game& game, Platform& platform, const GameSetup& setup) {
  game.out = setup.out;
  game.hud.font = setup.font;
  game.rng.seed(setup.seed);
  game.state = GameState{};
  game.state.last_spawn_time = platform.wall_clock();
  game.music.status = MusicStatus{};
  game.music.folder = setup.music_folder;
  game.music.out = setup.out;
  game.music.output = setup.sound;
  play_music(game.state.level, game.music, platform.wall_clock());
}

// One frame, in its fixed order. The platform gives the clock, the input, the
// display mode and presenting: SdlPlatform in the game, a fake in the tests.
template <FramePlatform Platform>
void run_frame(Game& game, Platform& platform) {
  GameState& state = game.state;
  std::ostream& out = *game.out;
  const StartMusic start_music = [&](int level) {
    play_music(level, game.music, platform.wall_clock());
  };

  // 1. Frame clock. dt is deliberately not clamped: a stall moves everything
  //    by its whole length.
  const double dt = platform.tick() / 1000.0;
  // 2. Frame rate.
  write_line(out, "FPS: " + format_fixed(platform.fps(), 1));
  // 3. Keyboard snapshot, taken before the drain and not changed by it.
  const HeldKeys keys = platform.held_keys();
  // 4. Event drain; the display gets the surface this frame is drawn into
  //    here (a new one for a resized window, the next free one of the
  //    buffers that take turns), before anything is drawn. A lost sound
  //    output is opened again in the background; once back, the level's
  //    track plays.
  platform.drain_events(game.commands, game.display);
  for (const Command command : game.commands) {
    switch (command) {
      case Command::Quit:
        game.running = false;
        break;
      case Command::Fire:
        fire_bullet(state);
        break;
      case Command::ToggleFullscreen:
        platform.toggle_fullscreen(game.display, out);
        break;
      case Command::DisplayModeChanged:
        report_display_mode(game.display, out);
        break;
      case Command::SoundOutputLost:
        suspend_music(game.music, platform.wall_clock());
        break;
      case Command::SoundOutputBack:
        resume_music(state.level, game.music, platform.wall_clock());
        break;
    }
  }
  // 5. Walking and turning, then the exit test: reaching the exit advances
  //    the level, and with it the difficulty and the music.
  move_player(state, keys, dt, out, start_music);
  // 6. Shots.
  update_bullets(state, dt);
  // 7. Monsters.
  update_enemies(state, dt);
  // 8. Death test; the frame still finishes and is shown.
  if (state.player.health <= 0) {
    game.running = false;
  }
  // 9. Spawn timer, on the wall clock.
  const double current_time = platform.wall_clock();
  run_spawn_timer(state, current_time, game.rng);
  // 10. The exit, once the kill quota is met.
  if (state.killed_monsters >= KILL_QUOTA && !state.exit_pos) {
    spawn_exit(state, game.rng);
  }
  if (platform.draws_this_frame()) {
    // 11. The level's red wash, decided once for both drawing steps: the
    //     view is drawn in washed colours and the HUD washes only what it
    //     covers, so no layer passes over the whole picture. Then walls,
    //     shot indicators, monsters and exit.
    const Tint tint = level_tint(state);
    draw_3d(state, game.display, tint);
    // 12. HUD, and the wash over it.
    draw_ui(state, game.music.status, current_time, game.hud, game.display, tint);
  }
  // 13. Present; the loop that calls the frame paces it (run_frames).
  platform.present();
}

}  // namespace murk
