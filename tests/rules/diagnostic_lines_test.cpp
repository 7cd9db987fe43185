#include "world/diagnostic_lines.hpp"

#include <gtest/gtest.h>

#include <string>

namespace murk {
namespace {

TEST(FormatFixed, RoundsAsPrintfDoesAndFitsAnyLength) {
  struct Case {
    double value;
    int decimals;
    std::string text;
  };
  const Case cases[] = {
      {60.0, 1, "60.0"},
      {226.4, 2, "226.40"},
      {2.5, 0, "2"},       // a tie, to the even digit
      {0.125, 2, "0.12"},  // likewise, 0.125 being exact in binary
      {-0.04, 1, "-0.0"},
      // Every digit of the double, none cut off.
      {1e30, 2, "1000000000000000019884624838656.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_fixed(c.value, c.decimals), c.text) << c.value;
  }
  const std::string huge = format_fixed(1e300, 3);
  EXPECT_EQ(huge.size(), 305u);
  EXPECT_TRUE(huge.starts_with("10000000000000000525047602552044202487")) << huge;
  EXPECT_TRUE(huge.ends_with(".000")) << huge;
}

}  // namespace
}  // namespace murk
