// SPDX-License-Identifier: MIT
#include "binary_notation.h"

#include <cassert>
#include <charconv>
#include <system_error>

#include "decimal_value.h"

binary_numeral binary_text(std::uint32_t n) {
  binary_numeral text;
  char* const first = text.bytes.data();
  const std::to_chars_result written =
      std::to_chars(first, first + text.bytes.size(), n, 2);
  assert(written.ec == std::errc{} && "32 digits hold every 32-bit number");
  // to_chars writes no terminating NUL, so the size alone marks the end: for 5 it writes "101" and
  // the size is 3.
  text.size = static_cast<std::size_t>(written.ptr - first);
  return text;
}

std::optional<std::uint32_t> expected_answer(std::string_view text) {
  // A nullopt passes through to ask_answer, which then compares digits as text.
  return decimal_value(text);
}
