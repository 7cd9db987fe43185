// The connection to the display server, watched for its loss: a server that
// crashes, or a desktop session that ends under the game, ends the game too,
// with one line in its own words and a failed status, never as if the player
// had closed the window.
#pragma once

#include <SDL.h>

#include <string>

struct wl_display;

namespace murk {

class DisplayConnection {
 public:
  // Watches the connection that the window lives on. On X11 the loss, or a
  // request the server refused, ends the process at once, from inside the
  // Xlib call that finds it, since neither Xlib nor SDL can go on past it;
  // on Wayland check() reports the loss.
  explicit DisplayConnection(SDL_Window* window);

  // Throws PlatformError naming the display once its connection is lost.
  // Call it after SDL has read the display's events: SDL takes the loss for
  // a quit request, which this must overrule within the same frame.
  void check() const;

 private:
  // Where there is one to watch, a Wayland connection, and the display's
  // name for the failure's line.
  [[maybe_unused]] wl_display* wayland_ = nullptr;
  std::string name_;
};

}  // namespace murk
