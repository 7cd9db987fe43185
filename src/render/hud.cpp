#include "render/hud.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/canvas.hpp"
#include "render/view.hpp"
#include "world/level.hpp"

namespace murk {

namespace {

constexpr int HUD_X = 20;
constexpr int BAR_Y = 20;
constexpr int BAR_WIDTH = 200;
constexpr int BAR_HEIGHT = 20;
constexpr int FIRST_LINE_Y = 50;
constexpr int LINE_SPACING = 30;

// Everything the HUD may cover this frame: the bar and the rendered texts.
SDL_Rect hud_area(const SDL_Surface* screen, double health, const Hud& hud,
                  const std::array<bool, 4>& shown) {
  int right = HUD_X + BAR_WIDTH;
  int bottom = BAR_Y + BAR_HEIGHT;
  const double bar_end = HUD_X + 2 * health;
  if (bar_end > right) {
    right = bar_end < screen->w ? static_cast<int>(std::ceil(bar_end)) : screen->w;
  }
  for (std::size_t i = 0; i < hud.lines.size(); ++i) {
    const SDL_Surface* text = hud.lines[i].surface.get();
    if (shown[i] && text != nullptr) {
      right = std::max(right, HUD_X + text->w);
      bottom = std::max(bottom, FIRST_LINE_Y + LINE_SPACING * static_cast<int>(i) + text->h);
    }
  }
  return {HUD_X, BAR_Y, right - HUD_X, bottom - BAR_Y};
}

}  // namespace

void draw_ui(const GameState& state, const MusicStatus& music, double now, Hud& hud,
             DisplayState& display, Tint tint) {
  SDL_Surface* screen = display.screen;

  render_text(hud.font, hud.lines[0], "Bullets: " + std::to_string(state.player.bullets.size()),
              YELLOW);
  render_text(hud.font, hud.lines[1], "Level: " + std::to_string(state.level), YELLOW);
  render_text(hud.font, hud.lines[2],
              "Killed: " + std::to_string(state.killed_monsters) + "/" + std::to_string(KILL_QUOTA),
              YELLOW);
  // An error shows for ten seconds; after that the line stays empty until a
  // later track plays, since every error also clears the file name.
  std::array<bool, 4> shown{true, true, true, true};
  if (music.music_load_error && now - music.music_error_time < MUSIC_ERROR_SECONDS) {
    render_text(hud.font, hud.lines[3], *music.music_load_error, RED);
  } else if (music.music_file) {
    render_text(hud.font, hud.lines[3], "Playing: " + *music.music_file, YELLOW);
  } else {
    shown[3] = false;
  }

  SDL_Rect whole{};
  SDL_GetClipRect(screen, &whole);
  // Under the HUD the washed view gives way to a plain one, washed at the end.
  if (tint.on) {
    const SDL_Rect area = hud_area(screen, state.player.health, hud, shown);
    SDL_SetClipRect(screen, &area);
    draw_3d(state, display, Tint{});
  }

  fill_rect(screen, HUD_X, BAR_Y, 2 * state.player.health, BAR_HEIGHT, RED);
  draw_outline(screen, HUD_X, BAR_Y, BAR_WIDTH, BAR_HEIGHT, 2, WHITE);
  for (std::size_t i = 0; i < hud.lines.size(); ++i) {
    if (shown[i]) {
      blit_text(screen, hud.lines[i], HUD_X, FIRST_LINE_Y + LINE_SPACING * static_cast<int>(i));
    }
  }

  // Last, so that it washes the HUD as well as the view under it.
  if (tint.on) {
    blend_over(screen, RED_TINT, RED_TINT_ALPHA);
  }
  SDL_SetClipRect(screen, &whole);
}

}  // namespace murk
