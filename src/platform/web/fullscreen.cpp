// Full screen in a browser: the page asks the browser, which answers later,
// through its events, and may refuse. A refusal is ordinary on the web (a
// browser or a game site's frame that does not allow it, a player who said
// no before), so the game says that it stays in its window and plays on. The
// browser also leaves full screen on its own, at Escape or its own button,
// and the game follows it back into the 800 by 600 canvas.
#include "platform/fullscreen.hpp"

#include <emscripten/emscripten.h>

namespace murk {

namespace {

// The browser's answers, as the page keeps them until the next frame reads
// them.
enum Answer : int { NO_ANSWER = 0, ENTERED = 1, LEFT = 2, REFUSED = 3 };

// Asked from the frame's event drain, a moment after the player pressed F:
// browsers let a page ask for full screen for some seconds after the player's
// own key press or click (the page's "transient activation"), not only from
// within its event handler. (JavaScript here, which clang-format would break.)
// clang-format off
EM_JS(void, murk_request_fullscreen, (), {
  var state = Module['murkFullscreen'];
  if (!state) {
    state = Module['murkFullscreen'] = {answer: 0};
    document.addEventListener('fullscreenchange', function() {
      state.answer = document.fullscreenElement == Module['canvas'] ? 1 : 2;
    });
    document.addEventListener('fullscreenerror', function() { state.answer = 3; });
  }
  var canvas = Module['canvas'];
  var asked = canvas.requestFullscreen ? canvas.requestFullscreen() : null;
  if (!asked) {
    state.answer = 3;
  } else {
    asked.catch(function() { state.answer = 3; });
  }
});

EM_JS(void, murk_exit_fullscreen, (), {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(function() {});
  }
});

EM_JS(int, murk_take_fullscreen_answer, (), {
  var state = Module['murkFullscreen'];
  if (!state) {
    return 0;
  }
  var answer = state.answer;
  state.answer = 0;
  return answer;
});

// The screen in CSS pixels: the size the canvas fills in full screen.
EM_JS(int, murk_screen_width, (), { return screen.width; });
EM_JS(int, murk_screen_height, (), { return screen.height; });
// clang-format on

}  // namespace

void toggle_fullscreen(SDL_Window*, Presenter&, DisplayState& display, std::ostream&) {
  if (display.is_fullscreen) {
    murk_exit_fullscreen();
  } else {
    murk_request_fullscreen();
  }
}

bool fullscreen_answered(SDL_Window* window, DisplayState& display) {
  switch (murk_take_fullscreen_answer()) {
    case ENTERED:
      display.is_fullscreen = true;
      SDL_SetWindowSize(window, murk_screen_width(), murk_screen_height());
      return true;
    case LEFT:
    case REFUSED:
      display.is_fullscreen = false;
      SDL_SetWindowSize(window, WINDOWED_WIDTH, WINDOWED_HEIGHT);
      return true;
    default:
      return false;
  }
}

}  // namespace murk
