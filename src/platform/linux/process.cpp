#include "platform/process.hpp"

#include <csignal>

namespace murk {

void prepare_process() {
  // A reader of our diagnostic lines that goes away (a closed pipe) must not
  // end the game: the lines that follow are dropped instead.
  std::signal(SIGPIPE, SIG_IGN);
}

// A game started from a terminal shows its line there, and one started from
// the desktop has it in the session's journal, as every program's.
void show_failure(std::string_view) {}

}  // namespace murk
