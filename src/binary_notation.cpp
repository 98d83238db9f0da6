// SPDX-License-Identifier: MIT
#include "binary_notation.h"

#include <algorithm>

#include "number_prompt.h"

binary_digits binary_text(std::uint32_t n) {
  binary_digits text;
  do {
    text.digits[text.size++] = (n & 1U) != 0 ? '1' : '0';
    n >>= 1U;
  } while (n != 0);
  std::reverse(text.digits.begin(),
               text.digits.begin() + static_cast<std::ptrdiff_t>(text.size));
  return text;
}

std::optional<std::uint32_t> expected_answer(std::string_view text) {
  return read_number(text);
}
