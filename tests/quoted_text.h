// SPDX-License-Identifier: MIT
// The repair of a whole text, gathered from the pieces of repair_utf8 or
// repair_utf8_for_terminal, for tests
// and fuzz targets that compare it with what they expect.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "utf8_text.h"

// `bytes` with each maximal ill-formed subpart shown as U+FFFD, repaired
// `piece` bytes at a time by `repair` (repair_utf8, or
// repair_utf8_for_terminal).
inline std::string repaired_text(
    std::string_view bytes, std::size_t piece = 4096,
    std::size_t (*repair)(std::string_view&, std::span<char>) = repair_utf8) {
  std::vector<char> out(piece);
  std::string text;
  do {
    const std::size_t written = repair(bytes, out);
    if (written == 0 && !bytes.empty()) {
      return text + "[the repair made no progress]";
    }
    text.append(out.data(), written);
  } while (!bytes.empty());
  return text;
}
