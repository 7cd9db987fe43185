#include "platform/display_connection.hpp"

namespace murk {

// The Windows desktop does not go away under a running program: there is no
// connection to watch.
DisplayConnection::DisplayConnection(SDL_Window*) {}

void DisplayConnection::check() const {}

}  // namespace murk
