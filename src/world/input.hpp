// The input a frame reads, as plain values: the rules never see a platform
// event, so that a test or a replay can hand them any input it likes.
#pragma once

namespace murk {

// The movement keys as held in this frame's keyboard snapshot.
struct HeldKeys {
  bool w = false;
  bool s = false;
  bool a = false;
  bool d = false;
};

// What the event drain hands to the frame, in arrival order. The sound
// output's loss and its return come as events too, so that the frame meets
// them at one place in its order, and so does a display mode that changed
// later than a switch asked for it: a browser grants or refuses full screen
// a moment after F, and leaves it on its own when the player presses Escape.
enum class Command {
  Quit,
  Fire,
  ToggleFullscreen,
  SoundOutputLost,
  SoundOutputBack,
  DisplayModeChanged,
};

}  // namespace murk
