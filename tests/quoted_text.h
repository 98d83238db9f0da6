// SPDX-License-Identifier: MIT
// The quoted form of a whole text, gathered from the pieces of quote_utf8,
// for tests and fuzz targets that compare it with what they expect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "utf8_text.h"

// `bytes` as quote_utf8 quotes them for `where`, `piece` bytes at a time, as
// one text.
inline std::string quoted_text(std::string_view bytes, std::size_t piece = 4096,
                               quote_for where = quote_for::pipe) {
  std::vector<char> out(piece);
  quote_state state;
  std::string text;
  do {
    const std::size_t written = quote_utf8(bytes, out, where, state);
    if (written == 0 && !bytes.empty()) {
      return text + "[the quoting made no progress]";
    }
    text.append(out.data(), written);
  } while (!bytes.empty());
  return text;
}
