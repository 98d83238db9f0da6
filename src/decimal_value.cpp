// SPDX-License-Identifier: MIT
#include "decimal_value.h"

#include <charconv>
#include <system_error>

std::optional<std::uint32_t> decimal_value(std::string_view digits) {
  std::uint32_t value = 0;
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  // from_chars reports no error when it stops at a non-digit, so "12a" is refused only by
  // comparing stop with end.
  if (error != std::errc{} || stop != end) {
    return std::nullopt;
  }
  return value;
}
