#include "platform/display_connection.hpp"

namespace murk {

// Neither the Windows desktop nor a page's canvas goes away under a running
// game: there is no connection to watch.
struct DisplayConnection::Watched {};

DisplayConnection::DisplayConnection(SDL_Window*) {}

DisplayConnection::~DisplayConnection() = default;

void DisplayConnection::check() const {}

}  // namespace murk
