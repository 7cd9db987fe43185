#pragma once

#include <stdexcept>

namespace murk {

// A platform failure that ends the program: what failed and why, in one line.
struct StartupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace murk
