// SPDX-License-Identifier: MIT
// The check of a GoogleTest test that a text is the one expected, whose
// failure says where the two first differ, however long they are.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace same_text_detail {

// The bytes of `text` from `from`, at most `most` of them, in C's escapes,
// with "..." where the text goes on beyond them on either side.
inline std::string excerpt(std::string_view text, std::size_t from,
                           std::size_t most) {
  std::string shown = from > 0 ? "..." : "";
  shown += '"';
  const std::size_t end = std::min(text.size(), from + most);
  for (std::size_t at = from; at < end; ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    switch (byte) {
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\\':
        shown += "\\\\";
        break;
      case '"':
        shown += "\\\"";
        break;
      default:
        if (byte < 0x20 || byte >= 0x7F) {
          constexpr std::string_view hex = "0123456789ABCDEF";
          shown += "\\x";
          shown += hex[byte >> 4U];
          shown += hex[byte & 0xFU];
        } else {
          shown += static_cast<char>(byte);
        }
    }
  }
  shown += '"';
  if (end < text.size()) {
    shown += "...";
  }
  return shown;
}

}  // namespace same_text_detail

// Succeeds when `got` is `expected`. Otherwise the failure gives both
// sizes, the offset of the first byte that differs (or where the shorter
// one ends), and a few dozen bytes of each side around it, in C's escapes.
inline testing::AssertionResult same_text(std::string_view expected,
                                          std::string_view got) {
  if (expected == got) {
    return testing::AssertionSuccess();
  }
  std::size_t first = 0;
  while (first < expected.size() && first < got.size() &&
         expected[first] == got[first]) {
    ++first;
  }
  constexpr std::size_t before = 32;
  constexpr std::size_t shown = 96;
  const std::size_t from = first > before ? first - before : 0;
  return testing::AssertionFailure()
         << "the texts differ from byte " << first << " on (expected "
         << expected.size() << " bytes, got " << got.size() << ")\n"
         << "  expected: " << same_text_detail::excerpt(expected, from, shown)
         << "\n"
         << "  got:      " << same_text_detail::excerpt(got, from, shown);
}

// As same_text, for texts in lines: the failure names the first line that
// differs, or says which side has more lines.
inline testing::AssertionResult same_lines(
    const std::vector<std::string>& expected,
    const std::vector<std::string>& got) {
  const std::size_t common = std::min(expected.size(), got.size());
  for (std::size_t line = 0; line < common; ++line) {
    testing::AssertionResult same = same_text(expected[line], got[line]);
    if (!same) {
      return testing::AssertionFailure()
             << "line " << line << " of " << expected.size() << " expected, "
             << got.size() << " got: " << same.message();
    }
  }
  if (expected.size() != got.size()) {
    return testing::AssertionFailure()
           << "the first " << common << " lines are the same, but "
           << expected.size() << " lines were expected and " << got.size()
           << " came";
  }
  return testing::AssertionSuccess();
}
