#pragma once

namespace murk {

// What the event drain hands to the frame, in arrival order.
enum class Command { Quit, Fire, ToggleFullscreen };

}  // namespace murk
