// The system's side of the frame clock: its monotonic time line and a sleep
// that ends close to a deadline on it. The schedule itself is the frame
// clock's, the same on every system.
#pragma once

#include <cstdint>

namespace murk {

// Nanoseconds on a monotonic time line with an arbitrary origin.
std::int64_t monotonic_ns();

// Readies the process for sleeps that end on time; call it once, before the
// first sleep.
void prepare_precise_sleep();

// Sleeps until `when`, on monotonic_ns's time line, or a little after.
void sleep_until_ns(std::int64_t when);

// The most the frame clock's sleep ends before a deadline, the rest spun:
// enough to absorb the system's wake-up latency on a loaded machine. The
// clock spins less where the wake-ups come sooner (see WakeUpMargin).
std::int64_t wake_up_margin_bound_ns();

}  // namespace murk
