/*
 * Opaque 8-bit RGB colours shared by the drawing code, with the wash's colour and strength.
 */
#pragma once

#include <cstdint>

namespace murk {

struct Color {
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
  bool operator==(const Color&) const = default;
};

inline constexpr Color WHITE{255, 255, 255};
inline constexpr Color BLACK{0, 0, 0};
inline constexpr Color RED{255, 0, 0};
inline constexpr Color GREEN{0, 255, 0};
inline constexpr Color BLUE{0, 0, 255};
inline constexpr Color YELLOW{255, 255, 0};
inline constexpr Color GRAY{70, 70, 70};

inline constexpr Color RED_TINT{255, 0, 0};
// Out of 255: under this wash white becomes 255, 205, 205.
inline constexpr std::uint8_t RED_TINT_ALPHA = 50;

}  // namespace murk
