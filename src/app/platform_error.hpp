#pragma once

#include <stdexcept>

namespace murk {

// A failure of the platform that ends the program, at start-up or when the
// display mode is switched mid-game: what failed and why, in one line.
struct PlatformError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace murk
