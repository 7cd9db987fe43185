// The connection to the display server, watched for its loss: a server that
// crashes, or a desktop session that ends under the game, ends the game too,
// with one line in its own words and a failed status, never as if the player
// had closed the window.
#pragma once

#include <SDL.h>

#include <memory>

namespace murk {

class DisplayConnection {
 public:
  // Watches the connection that the window lives on. On X11 the loss, or a
  // request the server refused, ends the process at once, from inside the
  // Xlib call that finds it, since neither Xlib nor SDL can go on past it;
  // on Wayland check() finds the loss.
  explicit DisplayConnection(SDL_Window* window);
  ~DisplayConnection();
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;

  // Once the connection is lost, ends the process at once with one line
  // naming the display and status 1: nothing that reads the display, SDL's
  // teardown included, is safe to run after that. Call it before SDL reads
  // the display's events, and after: SDL takes the loss for a quit request,
  // which this must overrule within the same frame.
  void check() const;

 private:
  // The system's own connection, where there is one that check() must
  // watch (on Linux, a Wayland one); null where there is none.
  struct Watched;
  std::unique_ptr<Watched> watched_;
};

}  // namespace murk
