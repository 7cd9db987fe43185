// The head-up display and the red wash from level 2.
#pragma once

#include <SDL_ttf.h>

#include <array>

#include "app/display_state.hpp"
#include "audio/music_status.hpp"
#include "render/text.hpp"
#include "render/tint.hpp"
#include "world/game_state.hpp"

namespace murk {

inline constexpr double MUSIC_ERROR_SECONDS = 10.0;

// The HUD's font and the texts it drew last.
struct Hud {
  TTF_Font* font = nullptr;
  std::array<TextSlot, 4> lines;
};

// Draws the HUD over a view that draw_3d drew in the frame's tint. When the
// tint is on, the view under the HUD is drawn again in plain colours and the
// HUD's area washed once the HUD is on it, so that the antialiased text
// blends over what a plain frame has there and the whole picture ends as a
// plain drawing washed afterwards would.
void draw_ui(const GameState& state, const MusicStatus& music, double now, Hud& hud,
             DisplayState& display, Tint tint);

}  // namespace murk
