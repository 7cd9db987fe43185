// Shot indicators, monsters and the exit, drawn over the wall columns.
#pragma once

#include <vector>

#include "app/display_state.hpp"
#include "render/canvas.hpp"
#include "render/colors.hpp"
#include "render/tint.hpp"
#include "world/game_state.hpp"

namespace murk {

inline constexpr double INDICATOR_LENGTH = 15.0;
inline constexpr double INDICATOR_WIDTH = 3.0;
inline constexpr double SIGHT_STEP = 10.0;

// One short red line from the screen centre per shot, along its world heading.
void draw_bullet_indicators(const GameState& state, DisplayState& display, Tint tint = {});

// The columns of the monsters in range, in view and in sight, in list
// order, then the exit's, in the tint's colours, added to `columns`.
void add_sprite_columns(const GameState& state, const DisplayState& display, Tint tint,
                        std::vector<Column>& columns);

}  // namespace murk
