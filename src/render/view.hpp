// The frame's whole 3D view.
#pragma once

#include "app/display_state.hpp"
#include "render/tint.hpp"
#include "world/game_state.hpp"

namespace murk {

// Walls first, then shot indicators, then monsters and the exit over them,
// all in the tint's colours.
void draw_3d(const GameState& state, DisplayState& display, Tint tint);

}  // namespace murk
