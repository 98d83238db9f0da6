// SPDX-License-Identifier: MIT
// A short text held by value, in an array of a size fixed when it is
// compiled: what the game formats in place, its binary texts and its
// messages, so that making one allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The first `size` bytes of `bytes` are the text. The view that view()
// returns is valid as long as the fixed_text it came from.
template <std::size_t Capacity>
struct fixed_text {
  std::array<char, Capacity> bytes{};
  std::size_t size = 0;

  std::string_view view() const { return {bytes.data(), size}; }
};
