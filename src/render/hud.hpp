// The head-up display and the red wash from level 2.
#pragma once

#include <SDL_ttf.h>

#include <array>

#include "app/display_state.hpp"
#include "audio/music_status.hpp"
#include "render/text.hpp"
#include "world/game_state.hpp"

namespace murk {

inline constexpr double MUSIC_ERROR_SECONDS = 10.0;

// The HUD's font and the texts it drew last.
struct Hud {
  TTF_Font* font = nullptr;
  std::array<TextSlot, 4> lines;
};

void draw_ui(const GameState& state, const MusicStatus& music, double now, Hud& hud,
             DisplayState& display);

}  // namespace murk
