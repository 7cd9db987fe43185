#include "render/hud.hpp"

#include <string>

#include "render/canvas.hpp"
#include "world/level.hpp"

namespace murk {

void draw_ui(const GameState& state, const MusicStatus& music, double now, Hud& hud,
             DisplayState& display) {
  SDL_Surface* screen = display.screen;
  fill_rect(screen, 20, 20, 2 * state.player.health, 20, RED);
  draw_outline(screen, 20, 20, 200, 20, 2, WHITE);

  draw_text(screen, hud.font, hud.lines[0],
            "Bullets: " + std::to_string(state.player.bullets.size()), YELLOW, 20, 50);
  draw_text(screen, hud.font, hud.lines[1], "Level: " + std::to_string(state.level), YELLOW, 20,
            80);
  draw_text(screen, hud.font, hud.lines[2],
            "Killed: " + std::to_string(state.killed_monsters) + "/" + std::to_string(KILL_QUOTA),
            YELLOW, 20, 110);

  // An error shows for ten seconds; after that the line stays empty until a
  // later track plays, since every error also clears the file name.
  if (music.music_load_error && now - music.music_error_time < MUSIC_ERROR_SECONDS) {
    draw_text(screen, hud.font, hud.lines[3], *music.music_load_error, RED, 20, 140);
  } else if (music.music_file) {
    draw_text(screen, hud.font, hud.lines[3], "Playing: " + *music.music_file, YELLOW, 20, 140);
  }

  // Last, so that it washes the HUD as well as the view.
  if (state.level >= 2) {
    blend_over(screen, RED_TINT, RED_TINT_ALPHA);
  }
}

}  // namespace murk
