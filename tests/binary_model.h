// SPDX-License-Identifier: MIT
// Numbers in base 2 as the tests and the fuzz targets expect them, written
// apart from the game's own code.
#pragma once

#include <cstdint>
#include <string>

// `n` in base 2: its binary digits from the most significant one, and "0"
// for 0.
inline std::string binary_of(std::uint32_t n) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + (n & 1U)));
    n >>= 1U;
  } while (n != 0);
  return text;
}
