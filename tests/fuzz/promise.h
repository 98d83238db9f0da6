// SPDX-License-Identifier: MIT
// How a fuzz target reports a broken promise: a line naming it, with what
// the model expected and what came where two texts were compared, then an
// abort, which libFuzzer keeps as a crash with the input that caused it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

inline void require(bool promise, const char* what) {
  if (!promise) {
    static_cast<void>(std::fprintf(stderr, "broken promise: %s\n", what));
    std::abort();
  }
}

namespace promise_detail {

// Up to 160 bytes of `text` from `from`, in C's escapes where a byte is not
// printable ASCII, between quotes.
inline std::string shown(std::string_view text, std::size_t from) {
  std::string out = from > 0 ? "..." : "";
  out += '"';
  const std::string_view part = text.substr(std::min(from, text.size()), 160);
  for (const char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte >= 0x7F) {
      constexpr std::string_view hex = "0123456789abcdef";
      out += "\\x";
      out += hex[byte >> 4U];
      out += hex[byte & 0x0FU];
    } else {
      out += c;
    }
  }
  out += '"';
  if (from + part.size() < text.size()) {
    out += "...";
  }
  return out;
}

}  // namespace promise_detail

// Breaks the promise `what` unless `got` is `expected`: the report shows
// both, from a little before the first byte where they differ.
inline void require_same(std::string_view expected, std::string_view got,
                         const char* what) {
  if (got == expected) {
    return;
  }
  const std::size_t differs = static_cast<std::size_t>(
      std::mismatch(expected.begin(), expected.end(), got.begin(), got.end())
          .first -
      expected.begin());
  const std::size_t from = differs < 40 ? 0 : differs - 40;
  static_cast<void>(
      std::fprintf(stderr,
                   "broken promise: %s\n  they differ from byte %zu on\n"
                   "  expected (%zu bytes): %s\n  got      (%zu bytes): %s\n",
                   what, differs, expected.size(),
                   promise_detail::shown(expected, from).c_str(), got.size(),
                   promise_detail::shown(got, from).c_str()));
  std::abort();
}
