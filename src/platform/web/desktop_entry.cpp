#include "platform/window_identity.hpp"

namespace murk {

// A page is known by its title and icon, which index.html gives it: there is
// no desktop entry to name.
void name_program_for_desktop() {}

void name_desktop_entry(SDL_Window*) {}

}  // namespace murk
