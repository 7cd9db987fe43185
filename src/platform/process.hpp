// What the process itself needs of the system, around the game.
#pragma once

#include <string_view>

namespace murk {

// Before anything else runs.
void prepare_process();

// Shows the player why the game ends, where the line on standard error
// (say_fatal) is not seen: where it is, nothing more is shown.
void show_failure(std::string_view what);

}  // namespace murk
