#include "world/diagnostic_lines.hpp"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace murk {

void write_line(std::ostream& out, std::string_view line) {
  std::string whole(line);
  whole += '\n';
  out.write(whole.data(), static_cast<std::streamsize>(whole.size()));
  out.flush();
}

std::string format_fixed(double value, int decimals) {
  // The frame's rate and the walk's positions, every frame: digits as
  // printf's, written once into a buffer on the stack.
  char digits[64];
  if (const auto [end, error] =
          std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
      error == std::errc{}) {
    return std::string(digits, end);
  }
  const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(size), '\0');
  // The string's own terminating zero takes the one snprintf writes (a zero
  // may be written there), so the digits need no second buffer or resize.
  std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
  return text;
}

}  // namespace murk
