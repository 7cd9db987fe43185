// How the desktop knows the game's window: by its title, its icon, and the
// desktop entry that starts it, murkhollow.desktop. A desktop matches a window
// to its entry by the window's X11 class or Wayland app_id, and GNOME and KDE
// also by a property naming the entry; matched, the window shows the entry's
// name and icon in the task bar and the window switcher.
#pragma once

#include <SDL.h>

namespace murk {

inline constexpr const char* WINDOW_TITLE = "Murkhollow";

// Gives the window class and app_id the desktop entry's name. Call it before
// the video subsystem starts: SDL reads them once, then.
void name_program_for_desktop();

// Gives the window the game's icon and, on X11, the properties that name the
// entry. Call it before the window is first shown, when a window manager
// reads them. The icon shows on X11; on Wayland SDL 2.26 drops it, and SDL
// 2.32 hands it only to compositors that take window icons
// (xdg-toplevel-icon): elsewhere a Wayland desktop shows the entry's.
void mark_window(SDL_Window* window);

// The system's part of mark_window: the properties, beyond title and icon,
// by which the desktop matches the window to its entry.
void name_desktop_entry(SDL_Window* window);

}  // namespace murk
