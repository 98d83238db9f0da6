// SPDX-License-Identifier: MIT
// UTF-8 as the fuzz targets' models see it, written apart from the game's own
// code: a decoder that works on code points, not on byte patterns, and the
// quoting of a line built on it and on Unicode's own files.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unicode_data.h"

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

// One step through some bytes: a well-formed character, or a maximal
// ill-formed subpart (the longest run that begins some character, or else
// one byte), which has no `character`.
struct model_unit {
  std::optional<char32_t> character;
  std::size_t length;
};

// The unit `bytes` starts with. REQUIRES: `bytes` is not empty.
inline model_unit first_model_unit(std::string_view bytes) {
  if (const std::optional<decoded_character> first = decode_first(bytes)) {
    return {first->value, first->length};
  }
  std::size_t length = std::min<std::size_t>(3, bytes.size());
  while (length > 1 && !begins_a_character(bytes.substr(0, length))) {
    --length;
  }
  return {std::nullopt, length};
}

// `bytes` as a complaint on a pipe quotes them: each maximal ill-formed
// subpart as U+FFFD.
inline std::string model_quote_for_pipe(std::string_view bytes) {
  std::string quoted;
  while (!bytes.empty()) {
    const model_unit unit = first_model_unit(bytes);
    quoted.append(unit.character ? bytes.substr(0, unit.length)
                                 : std::string_view("\xEF\xBF\xBD"));
    bytes.remove_prefix(unit.length);
  }
  return quoted;
}

// What the model of a terminal knows of each code point from Unicode's
// files (unicode_data.h reads them), indexed by code point: which code
// points a terminal draws as nothing, the general categories, and the Hangul
// syllable types. Empty, it knows of none: it then quotes right only what
// holds no character above U+009F.
struct terminal_facts {
  std::vector<bool> invisible;
  general_categories categories;
  std::vector<hangul_syllable_type> hangul;
};

// True when a terminal draws `c`, written as it is, on or into `before`,
// the character written right before it as it was (nullopt when there was
// none, or it was shown in another form), or needs nothing before it: a
// mark (general category M) goes on a graphic character that is no mark
// (L, N, P, S, Zs), a base, or on a mark that went on one; a Hangul vowel
// (V) joins L, V or LV, and a trailing consonant (T) joins V, T, LV or LVT,
// as Unicode's grapheme clusters join them.
inline bool model_has_what_it_needs(char32_t c, std::optional<char32_t> before,
                                    const terminal_facts& facts) {
  if (facts.categories.empty()) {
    return true;
  }
  using type = hangul_syllable_type;
  const type hangul = facts.hangul[c];
  const bool is_mark = facts.categories[c][0] == 'M';
  if (!is_mark && hangul != type::v && hangul != type::t) {
    return true;
  }
  if (!before) {
    return false;
  }
  const std::array<char, 2> under = facts.categories[*before];
  const type joined = facts.hangul[*before];
  if (is_mark) {
    return std::string_view("LNPSM").find(under[0]) != std::string_view::npos ||
           (under[0] == 'Z' && under[1] == 's');
  }
  if (hangul == type::v) {
    return joined == type::l || joined == type::v || joined == type::lv;
  }
  return joined == type::v || joined == type::t || joined == type::lv ||
         joined == type::lvt;
}

// `bytes` as a complaint on a terminal quotes them: as model_quote_for_pipe
// does, and each character the terminal would act on or draw as nothing in
// a visible form: each control code point but tab and line feed in caret
// notation, "^" and the character 64 places on (U+001B is "^["; DEL, 64
// places back, "^?"), each C1 control as ESC and its 7-bit byte, "^[" and
// the character 64 places back (U+009B is "^[["), and each code point that
// `facts` has invisible, or that lacks what it needs before it
// (model_has_what_it_needs), as "<U+XXXX>", in upper-case hexadecimal with
// at least four digits. A character shown so, and U+FFFD for an ill-formed
// subpart, carry nothing after them.
inline std::string model_quote_for_terminal(std::string_view bytes,
                                            const terminal_facts& facts) {
  std::string quoted;
  std::optional<char32_t> written_as_it_is;
  while (!bytes.empty()) {
    const model_unit unit = first_model_unit(bytes);
    const std::optional<char32_t> c = unit.character;
    std::optional<char32_t> now_written;
    if (!c) {
      quoted += "\xEF\xBF\xBD";
    } else if ((*c < 0x20 && *c != U'\t' && *c != U'\n') || *c == 0x7F) {
      quoted += '^';
      quoted += static_cast<char>(*c == 0x7F ? *c - 64 : *c + 64);
    } else if (*c >= 0x80 && *c <= 0x9F) {
      quoted += "^[";
      quoted += static_cast<char>(*c - 64);
    } else if ((*c < facts.invisible.size() && facts.invisible[*c]) ||
               !model_has_what_it_needs(*c, written_as_it_is, facts)) {
      std::array<char, 16> form{};
      static_cast<void>(std::snprintf(form.data(), form.size(), "<U+%04X>",
                                      static_cast<unsigned>(*c)));
      quoted += form.data();
    } else {
      quoted.append(bytes.substr(0, unit.length));
      now_written = c;
    }
    written_as_it_is = now_written;
    bytes.remove_prefix(unit.length);
  }
  return quoted;
}
