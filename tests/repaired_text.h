// SPDX-License-Identifier: MIT
// The repair of a whole text, gathered from repair_utf8's pieces, for tests
// and fuzz targets that compare it with what they expect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "utf8_text.h"

// `bytes` with each maximal ill-formed subpart shown as U+FFFD, repaired
// `piece` bytes at a time.
inline std::string repaired_text(std::string_view bytes,
                                 std::size_t piece = 4096) {
  std::vector<char> out(piece);
  std::string text;
  do {
    const std::size_t written = repair_utf8(bytes, out);
    if (written == 0 && !bytes.empty()) {
      return text + "[repair_utf8 made no progress]";
    }
    text.append(out.data(), written);
  } while (!bytes.empty());
  return text;
}
