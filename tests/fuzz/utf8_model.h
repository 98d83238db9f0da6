// SPDX-License-Identifier: MIT
// UTF-8 as the fuzz targets' models see it, written apart from the game's own
// code: a decoder that works on code points, not on byte patterns, and the
// quoting of a line built on it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A character decoded from the front of some bytes: its code point and how
// many bytes it took.
struct decoded_character {
  char32_t value;
  std::size_t length;
};

// Decodes the character `bytes` starts with; nullopt when they do not start
// with a well-formed one (an overlong form, a surrogate, a value above
// U+10FFFF, a bad or missing continuation byte).
inline std::optional<decoded_character> decode_first(std::string_view bytes) {
  if (bytes.empty()) {
    return std::nullopt;
  }
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if ((lead & 0xE0U) == 0xC0) {
    length = 2;
    value = lead & 0x1FU;
  } else if ((lead & 0xF0U) == 0xE0) {
    length = 3;
    value = lead & 0x0FU;
  } else if ((lead & 0xF8U) == 0xF0) {
    length = 4;
    value = lead & 0x07U;
  } else {
    return std::nullopt;
  }
  if (length > bytes.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0U) != 0x80) {
      return std::nullopt;
    }
    value = (value << 6U) | (next & 0x3FU);
  }
  static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < shortest[length] || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return decoded_character{value, length};
}

// Decodes `bytes` into code points; nullopt when they are not well-formed
// UTF-8 throughout.
inline std::optional<std::vector<char32_t>> decode(std::string_view bytes) {
  std::vector<char32_t> code_points;
  while (!bytes.empty()) {
    const std::optional<decoded_character> first = decode_first(bytes);
    if (!first) {
      return std::nullopt;
    }
    code_points.push_back(first->value);
    bytes.remove_prefix(first->length);
  }
  return code_points;
}

// True when `bytes` begins some well-formed character: completed with the
// lowest or the highest continuation bytes, one decodes from it whole.
inline bool begins_a_character(std::string_view bytes) {
  for (std::size_t length = bytes.size(); length <= 4; ++length) {
    for (const char fill : {'\x80', '\xBF'}) {
      std::array<char, 4> whole{};
      bytes.copy(whole.data(), bytes.size());
      std::fill(whole.begin() + static_cast<std::ptrdiff_t>(bytes.size()),
                whole.begin() + static_cast<std::ptrdiff_t>(length), fill);
      const std::optional<decoded_character> decoded =
          decode_first(std::string_view(whole.data(), length));
      if (decoded && decoded->length == length) {
        return true;
      }
    }
  }
  return false;
}

// `bytes` as a complaint on a pipe quotes them: each maximal ill-formed
// subpart (the longest run that begins some character, or else one byte) as
// U+FFFD.
inline std::string model_quote_for_pipe(std::string_view bytes) {
  std::string quoted;
  while (!bytes.empty()) {
    std::size_t length = 0;
    if (const std::optional<decoded_character> first = decode_first(bytes)) {
      length = first->length;
      quoted.append(bytes.substr(0, length));
    } else {
      length = std::min<std::size_t>(3, bytes.size());
      while (length > 1 && !begins_a_character(bytes.substr(0, length))) {
        --length;
      }
      quoted.append("\xEF\xBF\xBD");
    }
    bytes.remove_prefix(length);
  }
  return quoted;
}

// `bytes` as a complaint on a terminal quotes them: as model_quote_for_pipe
// does, then each control code point but tab and line feed in caret
// notation, "^" and the character 64 places on (U+001B is "^["; DEL, 64
// places back, "^?"), each C1 control as ESC and its 7-bit byte, "^[" and
// the character 64 places back (U+009B is "^[["), and each code point that
// `invisible` holds (indexed by code point; an empty table holds none) as
// "<U+XXXX>", in upper-case hexadecimal with at least four digits.
inline std::string model_quote_for_terminal(
    std::string_view bytes, const std::vector<bool>& invisible) {
  const std::string on_pipe = model_quote_for_pipe(bytes);
  std::string quoted;
  std::string_view rest = on_pipe;
  while (const std::optional<decoded_character> first = decode_first(rest)) {
    const char32_t c = first->value;
    if ((c < 0x20 && c != U'\t' && c != U'\n') || c == 0x7F) {
      quoted += '^';
      quoted += static_cast<char>(c == 0x7F ? c - 64 : c + 64);
    } else if (c >= 0x80 && c <= 0x9F) {
      quoted += "^[";
      quoted += static_cast<char>(c - 64);
    } else if (c < invisible.size() && invisible[c]) {
      std::array<char, 16> form{};
      static_cast<void>(std::snprintf(form.data(), form.size(), "<U+%04X>",
                                      static_cast<unsigned>(c)));
      quoted += form.data();
    } else {
      quoted.append(rest.substr(0, first->length));
    }
    rest.remove_prefix(first->length);
  }
  return quoted;
}
