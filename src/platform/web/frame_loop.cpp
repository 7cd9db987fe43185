// The browser's loop: its animation frames, at the screen's rate, each
// carrying a frame when one is due at the cap.
#include "platform/frame_loop.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <utility>

#include "platform/frame_clock.hpp"
#include "platform/frame_pacing.hpp"
#include "platform/time_line.hpp"

namespace murk {

namespace {

struct Loop {
  Frame frame;
  FramePacing pacing{MAX_FPS};
};

// The page keeps the status for whoever looks after the game (a test, a game
// site's wrapper), and calls its handler when it has one: a page has no
// process to end.
// clang-format off
EM_JS(void, murk_game_over, (int status), {
  Module['gameOver'] = status;
  if (Module['onGameOver']) {
    Module['onGameOver'](status);
  }
});
// clang-format on

EM_BOOL on_animation_frame(double /*time*/, void* data) {
  auto* loop = static_cast<Loop*>(data);
  if (!loop->pacing.due(monotonic_ns())) {
    return EM_TRUE;
  }
  if (const std::optional<int> status = loop->frame()) {
    delete loop;
    murk_game_over(*status);
    return EM_FALSE;
  }
  return EM_TRUE;
}

}  // namespace

int run_frames(Frame frame) {
  auto loop = std::make_unique<Loop>();
  loop->frame = std::move(frame);
  emscripten_request_animation_frame_loop(on_animation_frame, loop.release());
  return 0;
}

}  // namespace murk
