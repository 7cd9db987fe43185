// The red wash of the later levels, folded into the colours of the fills.
#pragma once

#include "render/canvas.hpp"
#include "render/colors.hpp"
#include "world/game_state.hpp"

namespace murk {

// An opaque fill in the washed colour leaves exactly the pixel that a plain
// fill followed by the wash would, so a tinted view is drawn in washed
// colours and the wash need not pass over the whole screen afterwards.
struct Tint {
  bool on = false;
  Color apply(Color color) const {
    return on ? blend_color(color, RED_TINT, RED_TINT_ALPHA) : color;
  }
};

// The frame's wash: red over the whole picture from level 2 on.
inline Tint level_tint(const GameState& state) {
  return Tint{state.level >= 2};
}

}  // namespace murk
