// SPDX-License-Identifier: MIT
#include "binary_notation.h"

#include <algorithm>

#include "number_prompt.h"

std::string binary_text(std::uint32_t n) {
  std::string text;
  do {
    text.push_back((n & 1U) != 0 ? '1' : '0');
    n >>= 1U;
  } while (n != 0);
  std::reverse(text.begin(), text.end());
  return text;
}

std::optional<std::uint32_t> expected_answer(std::string_view text) {
  return read_number(text);
}
