// The frames' time line in a browser: the page's own clock, stopped while
// the page is hidden, and before it first has the keyboard. A hidden tab
// gets no animation frames; when it is shown again the game goes on where
// it stood, as a desktop game does after a suspended machine wakes (Linux's
// monotonic clock does not count the time asleep), rather than moving
// everything by the whole time away. A page in a game site's frame gets no
// keys until the player clicks it: until then the world waits on its first
// picture, as no frame falls due on a clock that stands (see
// frame_pacing.cpp), and monsters do not come for a player who cannot yet
// move. A click, a key or the focus coming to the page ends the wait.
#include "platform/time_line.hpp"

#include <emscripten/emscripten.h>

namespace murk {

namespace {

constexpr double NS_PER_MS = 1e6;

// clang-format off
EM_JS(double, murk_page_time_ms, (), {
  var clock = Module['murkClock'];
  if (!clock) {
    clock = Module['murkClock'] = {hidden: document.hidden, waiting: !document.hasFocus(),
                                   stoppedSince: null, stopped: 0};
    var update = function() {
      var now = performance.now();
      if (clock.hidden || clock.waiting) {
        if (clock.stoppedSince == null) {
          clock.stoppedSince = now;
        }
      } else if (clock.stoppedSince != null) {
        clock.stopped += now - clock.stoppedSince;
        clock.stoppedSince = null;
      }
    };
    document.addEventListener('visibilitychange', function() {
      clock.hidden = document.hidden;
      update();
    });
    var has_keyboard = function() {
      clock.waiting = false;
      update();
    };
    addEventListener('focus', has_keyboard);
    addEventListener('pointerdown', has_keyboard, true);
    addEventListener('keydown', has_keyboard, true);
    update();
  }
  return (clock.stoppedSince != null ? clock.stoppedSince : performance.now()) - clock.stopped;
});
// clang-format on

}  // namespace

std::int64_t monotonic_ns() {
  return static_cast<std::int64_t>(murk_page_time_ms() * NS_PER_MS);
}

}  // namespace murk
