// The desktops' wait for a frame's deadline: the system's sleep, ended a
// margin short of it, and a spin for the rest.
#pragma once

#include <cstdint>

#include "platform/desktop/wake_up_margin.hpp"

namespace murk {

// Readies the process for sleeps that end on time; call it once, before the
// first sleep.
void prepare_sleep();

// Sleeps until `when`, on monotonic_ns's time line, or a little after.
void sleep_until_ns(std::int64_t when);

// The most the sleep ends before a deadline, the rest spun: enough to absorb
// the system's wake-up latency on a loaded machine, or 0 where a spin makes
// the frames no more even (Linux). The wait spins less where the wake-ups
// come sooner (see WakeUpMargin).
std::int64_t wake_up_margin_bound_ns();

// Waits until `deadline`, on monotonic_ns's time line: a sleep that ends
// `margin` before it, which learns how late the sleep woke, and a spin for
// the rest.
void wait_until_ns(std::int64_t deadline, WakeUpMargin& margin);

}  // namespace murk
