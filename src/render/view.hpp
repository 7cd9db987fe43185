// The frame's whole 3D view.
#pragma once

#include "app/display_state.hpp"
#include "render/tint.hpp"
#include "world/game_state.hpp"

namespace murk {

// Walls first, then shot indicators, then monsters and the exit over them.
// On a tinted level the view is drawn in washed colours, and the display
// notes it for draw_ui.
void draw_3d(const GameState& state, DisplayState& display);

// The same view in the given tint's colours, noting nothing.
void draw_view(const GameState& state, DisplayState& display, Tint tint);

}  // namespace murk
