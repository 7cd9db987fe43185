#include "platform/display_connection.hpp"

#include <SDL_syswm.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>
#include <iostream>

#include "app/platform_error.hpp"

namespace murk {

namespace {

// Xlib calls this from whichever call found the connection broken, and ends
// the process itself if it returns, with its own message: so the game says
// its line and ends here. Nothing may unwind through Xlib, and nothing is
// left to tear down that needs the display: the sound output and its thread
// go with the process, and the game starts no other process.
int on_x_connection_lost(Display* display) {
  std::cout.flush();
  say_fatal(std::string("lost the connection to X display ") + DisplayString(display));
  _exit(1);
}

}  // namespace

DisplayConnection::DisplayConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
    return;
  }
  if (info.subsystem == SDL_SYSWM_X11) {
    // Set once the window is up, so that no handler SDL sets while it starts
    // replaces ours.
    XSetIOErrorHandler(on_x_connection_lost);
  } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
    wayland_ = info.info.wl.display;
    // The socket libwayland connected to, by the name it took it by.
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    name_ = socket != nullptr && *socket != '\0' ? socket : "wayland-0";
  }
}

void DisplayConnection::check() const {
  // SDL's own reading of the connection sets its error: the compositor gone,
  // or a protocol error that ends the connection just the same.
  if (wayland_ != nullptr && wl_display_get_error(wayland_) != 0) {
    throw PlatformError("lost the connection to Wayland display " + name_);
  }
}

}  // namespace murk
