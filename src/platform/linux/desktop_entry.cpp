#include "platform/window_identity.hpp"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace murk {

namespace {

// The desktop entry's file name without ".desktop".
constexpr const char* DESKTOP_ENTRY = "murkhollow";

}  // namespace

// GNOME Shell takes _GTK_APPLICATION_ID, and KDE's KWin
// _KDE_NET_WM_DESKTOP_FILE, for the name of the window's desktop entry. KWin
// found no entry for the game's window by its class alone under XWayland.
// WM_CLASS is written again here: SDL 3 (under sdl2-compat) names its
// instance after the executable's file name, whatever the variable says.
void name_desktop_entry(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  Display* display = info.info.x11.display;
  XClassHint names{const_cast<char*>(DESKTOP_ENTRY), const_cast<char*>(DESKTOP_ENTRY)};
  XSetClassHint(display, info.info.x11.window, &names);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  for (const char* property : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, property, False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(DESKTOP_ENTRY),
                    static_cast<int>(std::strlen(DESKTOP_ENTRY)));
  }
  XFlush(display);
}

void name_program_for_desktop() {
  // SDL 2 has no hint for these: its X11 and Wayland drivers read the
  // variables, and without them take the executable's file name, which an
  // install or a renamed copy may change.
  setenv("SDL_VIDEO_X11_WMCLASS", DESKTOP_ENTRY, 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", DESKTOP_ENTRY, 1);
}

}  // namespace murk
