#include "platform/display_connection.hpp"

namespace murk {

// The page's canvas does not go away under a running game: there is no
// connection to watch.
DisplayConnection::DisplayConnection(SDL_Window*) {}

void DisplayConnection::check() const {}

}  // namespace murk
