// What the frame asks of the platform under it. SdlPlatform is the game's;
// the tests and the benchmark script their own. Each is checked against
// this at compile time, so a fake cannot drift from the real thing.
#pragma once

#include <concepts>
#include <ostream>
#include <vector>

#include "app/display_state.hpp"
#include "world/input.hpp"

namespace murk {

template <typename P>
concept FramePlatform = requires(P& platform, const P& const_platform,
                                 std::vector<Command>& commands, DisplayState& display,
                                 std::ostream& out) {
  // The whole milliseconds since the last frame; run_frames paces the frames.
  { platform.tick() } -> std::same_as<int>;
  // The frame rate measured over the last frames.
  { const_platform.fps() } -> std::same_as<double>;
  // Seconds on the wall clock, with a fraction.
  { platform.wall_clock() } -> std::same_as<double>;
  // The movement keys held now.
  { const_platform.held_keys() } -> std::same_as<HeldKeys>;
  // Replaces the commands with those of the events that came since the last
  // drain, in arrival order: among them the sound output's loss, and its
  // return once the output given to start_game has opened it again. It also
  // points the display at the surface this frame is drawn into: one of the
  // window's size now (a window whose size changed meanwhile has lost its old
  // surface), and where frames take turns in several buffers, one that the
  // display server has let go of.
  { platform.drain_events(commands, display) } -> std::same_as<void>;
  // Switches the display mode, points the display at a surface of the new
  // size and reports the switch.
  { platform.toggle_fullscreen(display, out) } -> std::same_as<void>;
  // Whether this frame is drawn: always in the game. A headless replay's
  // platform answers for itself, to run a million frames in a test.
  { const_platform.draws_this_frame() } -> std::same_as<bool>;
  // Shows the frame drawn into the surface the display points at.
  { platform.present() } -> std::same_as<void>;
};

}  // namespace murk
