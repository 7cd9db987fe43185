// A platform under the frame that a test plays by hand: the frame's length,
// the wall clock, the held keys and the commands of the next drain are
// whatever the test sets; display switches and presents are counted.
#pragma once

#include <ostream>
#include <vector>

#include "app/display_state.hpp"
#include "app/frame_platform.hpp"
#include "world/input.hpp"

namespace murk::test {

struct ScriptedPlatform {
  int ms = 16;
  double now = 1000.0;
  double rate = 60.0;
  HeldKeys keys;
  std::vector<Command> events;  // handed to the next drain, then gone
  int toggles = 0;
  int presents = 0;

  int tick() { return ms; }
  double fps() const { return rate; }
  double wall_clock() { return now; }
  HeldKeys held_keys() const { return keys; }
  // Leaves the display on the surface the test gave it.
  void drain_events(std::vector<Command>& commands, DisplayState&) {
    commands = events;
    events.clear();
  }
  // Flips the mode on the same surface; a test that needs a surface of the
  // new size hides this with its own.
  void toggle_fullscreen(DisplayState& display, std::ostream&) {
    ++toggles;
    display.is_fullscreen = !display.is_fullscreen;
  }
  bool draws_this_frame() const { return true; }
  void present() { ++presents; }
};

static_assert(FramePlatform<ScriptedPlatform>);

}  // namespace murk::test
