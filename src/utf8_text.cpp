// SPDX-License-Identifier: MIT
#include "utf8_text.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// One step through UTF-8: a well-formed character, or the longest prefix of
// one that stops being well-formed (a "maximal subpart", never empty).
struct utf8_unit {
  std::size_t length;
  bool well_formed;
};

unsigned char byte_at(std::string_view bytes, std::size_t index) {
  return static_cast<unsigned char>(bytes[index]);
}

// REQUIRES: `bytes` is not empty.
utf8_unit first_unit(std::string_view bytes) {
  const unsigned char lead = byte_at(bytes, 0);
  if (lead < 0x80) {
    return {1, true};
  }
  // The range allowed for the first continuation byte depends on the lead
  // byte: it is what rules out overlong forms, surrogates and values above
  // U+10FFFF. Every later continuation byte is 0x80 to 0xBF.
  std::size_t continuations = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead == 0xE0) {
    continuations = 2;
    low = 0xA0;
  } else if (lead == 0xED) {
    continuations = 2;
    high = 0x9F;
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    continuations = 2;
  } else if (lead == 0xF0) {
    continuations = 3;
    low = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    continuations = 3;
  } else if (lead == 0xF4) {
    continuations = 3;
    high = 0x8F;
  } else {
    return {1, false};
  }
  for (std::size_t index = 1; index <= continuations; ++index) {
    if (index >= bytes.size() || byte_at(bytes, index) < low ||
        byte_at(bytes, index) > high) {
      return {index, false};
    }
    low = 0x80;
    high = 0xBF;
  }
  return {continuations + 1, true};
}

bool is_one_byte_white_space(unsigned char b0) {
  return (b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20;
}

// U+0085 and U+00A0.
bool is_two_byte_white_space(unsigned char b0, unsigned char b1) {
  return b0 == 0xC2 && (b1 == 0x85 || b1 == 0xA0);
}

// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_three_byte_white_space(unsigned char b0, unsigned char b1,
                               unsigned char b2) {
  switch (b0) {
    case 0xE1:
      return b1 == 0x9A && b2 == 0x80;
    case 0xE2:
      return (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 ||
                             b2 == 0xA9 || b2 == 0xAF)) ||
             (b1 == 0x81 && b2 == 0x9F);
    case 0xE3:
      return b1 == 0x80 && b2 == 0x80;
    default:
      return false;
  }
}

// The length of the white space character `text` starts with, or 0.
std::size_t leading_white_space(std::string_view text) {
  const std::size_t size = text.size();
  if (size >= 1 && is_one_byte_white_space(byte_at(text, 0))) {
    return 1;
  }
  if (size >= 2 &&
      is_two_byte_white_space(byte_at(text, 0), byte_at(text, 1))) {
    return 2;
  }
  if (size >= 3 && is_three_byte_white_space(byte_at(text, 0), byte_at(text, 1),
                                             byte_at(text, 2))) {
    return 3;
  }
  return 0;
}

// The length of the white space character `text` ends with, or 0. No lead
// byte of a white space character is a continuation byte, so a match at the
// end always starts a character of its own.
std::size_t trailing_white_space(std::string_view text) {
  const std::size_t size = text.size();
  if (size >= 1 && is_one_byte_white_space(byte_at(text, size - 1))) {
    return 1;
  }
  if (size >= 2 && is_two_byte_white_space(byte_at(text, size - 2),
                                           byte_at(text, size - 1))) {
    return 2;
  }
  if (size >= 3 && is_three_byte_white_space(byte_at(text, size - 3),
                                             byte_at(text, size - 2),
                                             byte_at(text, size - 1))) {
    return 3;
  }
  return 0;
}

// The length of the run of ASCII bytes at the start of `bytes`, found a word
// of eight bytes at a time: a word is all ASCII when no byte of it has its
// high bit set, whatever the order of the bytes in it.
std::size_t ascii_run(std::string_view bytes) {
  constexpr std::uint64_t high_bits = 0x8080808080808080U;
  std::size_t length = 0;
  for (std::uint64_t word = 0; bytes.size() - length >= sizeof word;
       length += sizeof word) {
    std::memcpy(&word, bytes.data() + length, sizeof word);
    if ((word & high_bits) != 0) {
      break;
    }
  }
  while (length < bytes.size() && byte_at(bytes, length) < 0x80) {
    ++length;
  }
  return length;
}

// The code point of `character`, one well-formed character.
char32_t code_point_of(std::string_view character) {
  // The bits of the lead byte that belong to the code point, by length.
  static constexpr std::array<unsigned char, 5> lead_bits{0, 0x7F, 0x1F, 0x0F,
                                                          0x07};
  char32_t c = byte_at(character, 0) & lead_bits[character.size()];
  for (std::size_t index = 1; index < character.size(); ++index) {
    c = (c << 6U) | (byte_at(character, index) & 0x3FU);
  }
  return c;
}

// The length of the run of ASCII characters at the start of `bytes` that a
// terminal prints as they are.
std::size_t printed_ascii_run(std::string_view bytes) {
  std::size_t length = 0;
  while (length < bytes.size() && byte_at(bytes, length) < 0x80 &&
         kind_on_terminal(byte_at(bytes, length)) == terminal_kind::printed) {
    ++length;
  }
  return length;
}

// The code points from `first` to `last`.
struct code_point_range {
  char32_t first;
  char32_t last;
};

// The code points that a terminal draws as nothing in Unicode 15.0, in
// order: those of the property Default_Ignorable_Code_Point, assigned or not
// (U+2065, U+FFF0 to U+FFF8 and most of U+E0000 to U+E0FFF are reserved for
// more of them), and the characters of general category Cf, Zl and Zp. Made
// from Unicode 15.0.0's DerivedCoreProperties.txt and UnicodeData.txt (in
// Debian 12's package unicode-data, 15.0.0-1), in their folder, by
//   python3 -c '
//   import re
//   held = set()
//   for first, last in re.findall(
//           r"^([0-9A-F]+)(?:\.\.([0-9A-F]+))? +; "
//           r"Default_Ignorable_Code_Point\b",
//           open("DerivedCoreProperties.txt").read(), re.M):
//       held.update(range(int(first, 16), int(last or first, 16) + 1))
//   for code in re.findall(r"^([0-9A-F]+);[^;]*;(?:Cf|Zl|Zp);",
//                          open("UnicodeData.txt").read(), re.M):
//       held.add(int(code, 16))
//   ranges = []
//   for c in sorted(held):
//       if ranges and ranges[-1][1] == c - 1:
//           ranges[-1][1] = c
//       else:
//           ranges.append([c, c])
//   print(", ".join("{0x%04X, 0x%04X}" % tuple(r) for r in ranges))'
// The unit tests check it against both files.
constexpr std::array<code_point_range, 25> invisible_characters{{
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},
    {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},
    {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
}};

bool is_invisible(char32_t c) {
  if (c < invisible_characters.front().first) {
    return false;  // all of ASCII, and most of a line
  }
  // std::any_of rather than its ranges form, which Debian 12's libc++ lacks.
  return std::any_of(invisible_characters.begin(), invisible_characters.end(),
                     [c](const code_point_range& range) {
                       return range.first <= c && c <= range.last;
                     });
}

// Room for the visible form of one character.
using visible_form = std::array<char, longest_quoted_character>;

// Five hexadecimal digits at most, in "<U+" and ">".
static_assert(invisible_characters.back().last <= 0xFFFFF &&
              longest_quoted_character == 3 + 5 + 1);

// The caret notation of `c`, a control character, made in `room`.
std::string_view caret_notation(char32_t c, visible_form& room) {
  if (c < 0x80) {
    // U+0000 to U+001F become ^@ to ^_, and DEL ^?.
    room = {'^', static_cast<char>(c ^ 0x40U)};
    return {room.data(), 2};
  }
  // U+0080 to U+009F stand for ESC and 0x40 to 0x5F.
  room = {'^', '[', static_cast<char>(c - 0x40U)};
  return {room.data(), 3};
}

// The code point notation of `c`, "<U+" and `c` in upper-case hexadecimal,
// four digits at least, and ">", made in `room`.
// REQUIRES: c <= 0xFFFFF.
std::string_view code_point_notation(char32_t c, visible_form& room) {
  assert(c <= 0xFFFFF && "five hexadecimal digits at most");
  static constexpr std::string_view hex_digits = "0123456789ABCDEF";
  std::size_t digits = 4;
  while ((c >> (4 * digits)) != 0) {
    ++digits;
  }
  constexpr std::string_view prefix = "<U+";
  std::size_t size = prefix.copy(room.data(), prefix.size());
  while (digits > 0) {
    --digits;
    room[size++] = hex_digits[(c >> (4 * digits)) & 0xFU];
  }
  room[size++] = '>';
  return {room.data(), size};
}

// What each maximal ill-formed subpart is quoted as.
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The quoted form of `unit`, the character or ill-formed subpart that
// `bytes` starts with: the bytes themselves, or a form made in `room`.
std::string_view quoted_form(std::string_view bytes, utf8_unit unit,
                             quote_for where, visible_form& room) {
  if (!unit.well_formed) {
    return replacement_character;
  }
  const std::string_view character = bytes.substr(0, unit.length);
  if (where == quote_for::pipe) {
    return character;
  }
  const char32_t c = code_point_of(character);
  // The switch's edge for a value that is no kind, which g++ counts as a
  // branch, is never taken: kind_on_terminal returns one of the three.
  switch (kind_on_terminal(c)) {  // GCOVR_EXCL_BR_LINE: no fourth kind
    case terminal_kind::printed:
      break;
    case terminal_kind::control:
      return caret_notation(c, room);
    case terminal_kind::invisible:
      return code_point_notation(c, room);
  }
  return character;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (;;) {
    bytes.remove_prefix(ascii_run(bytes));
    if (bytes.empty()) {
      return true;
    }
    const utf8_unit unit = first_unit(bytes);
    if (!unit.well_formed) {
      return false;
    }
    bytes.remove_prefix(unit.length);
  }
}

terminal_kind kind_on_terminal(char32_t c) {
  if (c < 0x20 ? c != U'\t' && c != U'\n' : c >= 0x7F && c <= 0x9F) {
    return terminal_kind::control;
  }
  return is_invisible(c) ? terminal_kind::invisible : terminal_kind::printed;
}

std::size_t quote_utf8(std::string_view& bytes, std::span<char> out,
                       quote_for where) {
  std::size_t written = 0;
  while (!bytes.empty()) {
    // Most of a line is ASCII, which is copied a run at a time.
    const std::string_view fits = bytes.substr(0, out.size() - written);
    const std::size_t ascii =
        where == quote_for::pipe ? ascii_run(fits) : printed_ascii_run(fits);
    if (ascii > 0) {
      bytes.copy(out.subspan(written).data(), ascii);
      written += ascii;
      bytes.remove_prefix(ascii);
      continue;
    }
    const utf8_unit unit = first_unit(bytes);
    visible_form room{};
    const std::string_view quoted = quoted_form(bytes, unit, where, room);
    if (quoted.size() > out.size() - written) {
      break;
    }
    quoted.copy(out.subspan(written).data(), quoted.size());
    written += quoted.size();
    bytes.remove_prefix(unit.length);
  }
  return written;
}

std::string_view trim_white_space(std::string_view text) {
  for (std::size_t length = leading_white_space(text); length != 0;
       length = leading_white_space(text)) {
    text.remove_prefix(length);
  }
  for (std::size_t length = trailing_white_space(text); length != 0;
       length = trailing_white_space(text)) {
    text.remove_suffix(length);
  }
  return text;
}
