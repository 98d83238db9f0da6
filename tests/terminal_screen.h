// SPDX-License-Identifier: MIT
// What a terminal shows of a text that a program writes to it, as set by
// default (each line feed output as a carriage return and a line feed).
#pragma once

#include <string>
#include <string_view>

// `text` as the screen shows it: each line feed after a carriage return.
inline std::string on_screen(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      shown += '\r';
    }
    shown += c;
  }
  return shown;
}
