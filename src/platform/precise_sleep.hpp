// The system's side of the frame clock: its monotonic time line and a wait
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

// How long before a deadline the sleep ends and the rest is spun: enough to
// absorb the system's wake-up latency, small enough to cost next to no CPU.
std::int64_t wake_up_margin_ns();

// Waits until `deadline` and returns the time then: on the desktop by a sleep
// that ends a little before it and a spin for the rest. Where the system
// itself calls each frame when it is due (a browser, from its animation
// frames), it returns at once, with the time now.
std::int64_t wait_until_ns(std::int64_t deadline);

}  // namespace murk
