// The system's side of the frame clock: its monotonic time line and a wait
// that ends close to a deadline on it. The schedule itself is the frame
// clock's, the same on every system.
#pragma once

#include <cstdint>

#include "platform/wake_up_margin.hpp"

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

// Waits until `deadline` and returns the time then: on the desktop by a sleep
// that ends `margin` before it, which learns how late the sleep woke, and a
// spin for the rest. Where the system itself calls each frame when it is due
// (a browser, from its animation frames), it returns at once, with the time
// now.
std::int64_t wait_until_ns(std::int64_t deadline, WakeUpMargin& margin);

}  // namespace murk
