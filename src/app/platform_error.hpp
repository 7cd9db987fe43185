#pragma once

#include <iostream>
#include <stdexcept>
#include <string_view>

namespace murk {

// A failure of the platform that ends the program, at start-up, when the
// display mode is switched mid-game or when the display goes away: what
// failed and why, in one line.
struct PlatformError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The one line on standard error by which the program says why it ends.
inline void say_fatal(std::string_view what) {
  std::cerr << "murkhollow: " << what << std::endl;
}

}  // namespace murk
