// The desktop's loop: the frame clock's wait inside each frame paces it.
#include "platform/frame_loop.hpp"

namespace murk {

int run_frames(Frame frame) {
  for (;;) {
    if (const std::optional<int> status = frame()) {
      frame = nullptr;
      return *status;
    }
  }
}

}  // namespace murk
