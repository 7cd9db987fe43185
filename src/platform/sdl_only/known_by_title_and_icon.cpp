#include "platform/window_identity.hpp"

namespace murk {

// Windows knows a window's program by its executable, whose icon and version
// are built into it (packaging/windows), and a page by the title and icon
// that index.html gives it: there is no desktop entry to name.
void name_program_for_desktop() {}

void name_desktop_entry(SDL_Window*) {}

}  // namespace murk
