// SPDX-License-Identifier: MIT
// The unit tests of decimal_value: decimal numerals read as unsigned 32-bit
// numbers.
#include "decimal_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Checks decimal_value against a table: each text must give its number, or nullopt when it is
// empty, holds a non-digit or exceeds 32 bits.
TEST(DecimalValue, ReadsDigitsOnlyUpTo4294967295) {
  // Length alone must not refuse a numeral: these 101 characters still make 1. The string needs a
  // name because the table's string_view does not keep a temporary alive.
  const std::string many_zeros_then_one = std::string(100, '0') + "1";
  const struct {
    std::string_view digits;
    std::optional<std::uint32_t> value;
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {"007", 7},
      {"101", 101},
      {"1111111111", 1111111111},
      {"4294967295", 4294967295U},
      {many_zeros_then_one, 1},
      {"4294967296", std::nullopt},
      {"10000000000", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+1", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1x", std::nullopt},
      {"0x1", std::nullopt},
  };
  for (const auto& sample : cases) {
    // The printed text is quoted, so a failure on "1 " shows its space.
    SCOPED_TRACE(testing::PrintToString(sample.digits));
    // Comparing optionals keeps a valid 0 distinct from nullopt.
    EXPECT_EQ(sample.value, decimal_value(sample.digits));
  }
}

}  // namespace
