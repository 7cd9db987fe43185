#include "platform/video_drivers.hpp"

namespace murk {

// SDL's one driver in a browser draws into the page's canvas.
void choose_video_drivers() {}

}  // namespace murk
