// Diagnostic lines on standard output. Each line is written whole and
// flushed at once, so that a program reading the pipe sees it as it happens.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace murk {

void write_line(std::ostream& out, std::string_view line);

// A number in plain decimal with a fixed count of digits after the point.
std::string format_fixed(double value, int decimals);

}  // namespace murk
