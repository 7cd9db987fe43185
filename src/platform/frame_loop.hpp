// Who calls the frame, and paces it at the cap (see frame_pacing.hpp): on the
// desktops the game's own loop, which sleeps until each frame's deadline; in
// a browser its animation frames, of which those that come when a frame is
// due carry one, since a page must hand control back to the browser between
// frames to be drawn at all. One file for each.
#pragma once

#include <functional>
#include <optional>

namespace murk {

// One frame; once the game is over, the status the program ends with.
using Frame = std::function<std::optional<int>()>;

// Runs frames until one returns a status, then lets go of `frame`, and of
// whatever it holds, and returns that status. In a browser it returns 0 at
// once: the browser calls each frame from then on, after main has returned,
// and the page is told the status when the game is over.
int run_frames(Frame frame);

}  // namespace murk
