// The frames' time line in a browser: the page's own clock, stopped
// while the page is hidden. A hidden tab gets no animation frames; when it
// is shown again the game goes on where it stood, as a desktop game does
// after a suspended machine wakes (Linux's monotonic clock does not count
// the time asleep), rather than moving everything by the whole time away.
#include "platform/time_line.hpp"

#include <emscripten/emscripten.h>

namespace murk {

namespace {

constexpr double NS_PER_MS = 1e6;

// clang-format off
EM_JS(double, murk_page_time_ms, (), {
  var clock = Module['murkClock'];
  if (!clock) {
    clock = Module['murkClock'] = {hiddenSince: document.hidden ? performance.now() : null, hidden: 0};
    document.addEventListener('visibilitychange', function() {
      var now = performance.now();
      if (document.hidden) {
        if (clock.hiddenSince == null) {
          clock.hiddenSince = now;
        }
      } else if (clock.hiddenSince != null) {
        clock.hidden += now - clock.hiddenSince;
        clock.hiddenSince = null;
      }
    });
  }
  return (clock.hiddenSince != null ? clock.hiddenSince : performance.now()) - clock.hidden;
});
// clang-format on

}  // namespace

std::int64_t monotonic_ns() {
  return static_cast<std::int64_t>(murk_page_time_ms() * NS_PER_MS);
}

}  // namespace murk
