// SPDX-License-Identifier: MIT
// The unit tests of binary_notation: numbers written in base 2, and that
// text read back as the expected answer.
#include "binary_notation.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The last row is the largest 32-bit value, whose 32 ones make the longest text a std::uint32_t
// can need; zero must still give one digit.
TEST(BinaryText, WritesBaseTwoWithoutLeadingZeros) {
  const struct {
    std::uint32_t n;
    std::string_view text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {2, "10"},
      {5, "101"},
      {8, "1000"},
      {1023, "1111111111"},
      {1024, "10000000000"},
      {4294967295U, "11111111111111111111111111111111"},
  };
  for (const auto& sample : cases) {
    EXPECT_EQ(sample.text, binary_text(sample.n).view()) << sample.n;
  }
}

TEST(BinaryText, ReadsBackAsTheSameNumberAtEveryPowerOfTwo) {
  for (int bit = 0; bit < 32; ++bit) {
    const std::uint32_t power = std::uint32_t{1} << bit;
    // The neighbours straddle each change of length: for bit 3 they are 7, 8 and 9, or "111",
    // "1000" and "1001". At bit 31 the sum is 2147483649, so nothing overflows.
    for (const std::uint32_t n : {power - 1, power, power + 1}) {
      const binary_numeral digits = binary_text(n);
      const std::string_view text = digits.view();
      std::uint32_t value = 0;
      std::from_chars(text.data(), text.data() + text.size(), value, 2);
      EXPECT_EQ(n, value) << text;
      // std::from_chars accepts leading zeros and stops quietly at a character that is no digit,
      // so the length is checked too. std::bit_width(0) is 0, yet "0" has one character, hence the
      // special case.
      EXPECT_EQ(n == 0 ? 1 : std::bit_width(n), static_cast<int>(text.size()));
    }
  }
}

TEST(ExpectedAnswer, IsTheBinaryTextReadInDecimal) {
  EXPECT_EQ(0U, expected_answer("0"));
  EXPECT_EQ(1U, expected_answer("1"));
  EXPECT_EQ(10U, expected_answer("10"));
  EXPECT_EQ(101U, expected_answer("101"));
  EXPECT_EQ(1000U, expected_answer("1000"));
  // Ten ones, the text of 1023, still fit in 32 bits when read in decimal.
  EXPECT_EQ(1111111111U, expected_answer("1111111111"));
}

TEST(ExpectedAnswer, ExistsExactlyUpTo1023) {
  for (std::uint32_t n = 0; n < 1024; ++n) {
    const binary_numeral digits = binary_text(n);
    const std::string_view text = digits.view();
    const std::optional<std::uint32_t> expected = expected_answer(text);
    // ASSERT rather than EXPECT, as it leaves the test before an empty optional is dereferenced
    // below.
    ASSERT_TRUE(expected.has_value()) << n;
    // The verdict shows the binary text where the expected answer stands.
    EXPECT_EQ(text, std::to_string(*expected));
  }
  // From 1024 on the text has at least eleven digits, so it reads as 10000000000 or more, above
  // the 32-bit maximum of 4294967295.
  for (const std::uint32_t n : {1024U, 1025U, 2047U, 65536U, 4294967295U}) {
    EXPECT_EQ(std::nullopt, expected_answer(binary_text(n).view())) << n;
  }
  // Holds the constant to the edge itself: it has an answer and its successor has none.
  EXPECT_TRUE(expected_answer(binary_text(highest_with_32_bit_answer).view()));
  EXPECT_FALSE(
      expected_answer(binary_text(highest_with_32_bit_answer + 1).view()));
}

}  // namespace
