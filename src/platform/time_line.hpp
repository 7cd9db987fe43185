// The time line the frames are paced and measured on, the system's own.
#pragma once

#include <cstdint>

namespace murk {

// Nanoseconds on a monotonic time line with an arbitrary origin.
std::int64_t monotonic_ns();

}  // namespace murk
