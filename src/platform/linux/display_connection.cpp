#include "platform/display_connection.hpp"

#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/platform_error.hpp"

namespace murk {

namespace {

// How long a refused request waits for the server to hang up before it is
// taken for a refusal alone.
constexpr int HANG_UP_WAIT_MS = 250;

[[noreturn]] void end_with(const std::string& what) {
  std::cout.flush();
  say_fatal(what);
  _exit(1);
}

std::string lost(Display* display) {
  return std::string("lost the connection to X display ") + DisplayString(display);
}

// Xlib calls this from whichever call found the connection broken, and ends
// the process itself if it returns, with its own message: so the game says
// its line and ends here. Nothing may unwind through Xlib, and nothing is
// left to tear down that needs the display: the sound output and its thread
// go with the process, and the game starts no other process.
int on_x_connection_lost(Display* display) {
  end_with(lost(display));
}

// Xlib's own handler ends the process with several lines of its own; SDL
// cannot go on past a refused request either (SDL 3 would wait for ever on
// a frame the server refused). A server on its way down (XWayland whose
// compositor has gone, say) refuses requests on the windows it has already
// dropped just before it hangs up: so a refusal followed by the hang-up is
// the loss of the display. Nothing here may make a request of the server.
int on_x_error(Display* display, XErrorEvent* error) {
  char text[256] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  pollfd hang_up{ConnectionNumber(display), POLLRDHUP, 0};
  if (poll(&hang_up, 1, HANG_UP_WAIT_MS) > 0) {
    end_with(lost(display));
  }
  end_with(std::string("X display ") + DisplayString(display) + " refused a request: " + text);
}

}  // namespace

// A Wayland connection, and the display's name for the failure's line.
struct DisplayConnection::Watched {
  wl_display* wayland;
  std::string name;
};

DisplayConnection::DisplayConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
    return;
  }
  if (info.subsystem == SDL_SYSWM_X11) {
    // Set once the window is up, so that no handler SDL sets while it starts
    // replaces ours; SDL sets its own only around calls it expects to fail,
    // and puts ours back after.
    XSetIOErrorHandler(on_x_connection_lost);
    XSetErrorHandler(on_x_error);
  } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
    // The socket libwayland connected to, by the name it took it by.
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    watched_ = std::make_unique<Watched>(
        Watched{info.info.wl.display, socket != nullptr && *socket != '\0' ? socket : "wayland-0"});
  }
}

DisplayConnection::~DisplayConnection() = default;

// The compositor is gone once libwayland has found the connection broken
// (its error: the socket closed, or a protocol error that ends it just the
// same), or once the socket has hung up, which shows before anyone reads
// what the compositor last sent. The game ends here, at once, rather than
// let SDL read the connection again or tear itself down on it: libdecor's
// dispatch, which SDL runs first in every read of events, spins for ever
// on a broken connection that still has events queued for SDL, as it has
// when our own buffers' reading came upon the loss. The sound output and
// its thread go with the process, as on X11.
void DisplayConnection::check() const {
  if (watched_ == nullptr) {
    return;
  }
  pollfd hang_up{wl_display_get_fd(watched_->wayland), POLLRDHUP, 0};
  const bool hung_up =
      poll(&hang_up, 1, 0) > 0 && (hang_up.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  if (hung_up || wl_display_get_error(watched_->wayland) != 0) {
    end_with("lost the connection to Wayland display " + watched_->name);
  }
}

}  // namespace murk
