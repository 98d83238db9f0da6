// SPDX-License-Identifier: MIT
// UTF-8 text as the player types it: checking it, quoting it back to the
// player (on a terminal, with what the terminal would act on or draw as
// nothing made visible), and trimming the white space around it. Every
// function that takes bytes takes arbitrary ones, and none reads outside the
// view it is given.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// True when `bytes` is well-formed UTF-8 (RFC 3629): no overlong forms, no
// surrogates, nothing above U+10FFFF, no stray or missing continuation bytes.
bool is_valid_utf8(std::string_view bytes);

// What a terminal does with a character written to it.
enum class terminal_kind {
  // Draws it as it is: tab, line feed, and every character of neither kind
  // below.
  printed,
  // Acts on it: a control character of C0 (U+0000 to U+001F) but tab and
  // line feed, DEL (U+007F), or of C1 (U+0080 to U+009F).
  control,
  // Draws nothing for it, or acts on it unseen: in Unicode 15.0, a code
  // point of the property Default_Ignorable_Code_Point, assigned or not, or
  // a character of general category Cf, Zl or Zp, such as U+00AD, U+034F,
  // U+200B, U+202E, U+2028, U+FE0F, U+FEFF and U+E0001.
  invisible,
};

// REQUIRES: `c` is a Unicode scalar value: not a surrogate, and no higher
// than U+10FFFF.
terminal_kind kind_on_terminal(char32_t c);

// Where a quoted text goes: a pipe or a file, or a terminal.
enum class quote_for { pipe, terminal };

// The most one character takes once quoted: "<U+E007F>", nine bytes. A
// character in UTF-8 takes four at most, U+FFFD and the 7-bit form of a C1
// control three.
inline constexpr std::size_t longest_quoted_character = 9;

// Quotes `bytes` a piece at a time into `out`, for a pipe or a file:
// each well-formed character as it is, and U+FFFD for each maximal
// ill-formed subpart, so that what is written is always valid UTF-8 and
// valid UTF-8 is copied unchanged. For a terminal, the same, but that each
// character the terminal would act on or draw as nothing (kind_on_terminal)
// is written in a visible form, so that nothing written can move the
// cursor, clear the screen, start an escape sequence, reorder the line or
// hide in it:
// - a control character in caret notation, the form a terminal's echo gives
//   C0: U+0000 to U+001F are "^@" to "^_" (ESC is "^[", CR is "^M"), DEL is
//   "^?", and U+0080 to U+009F, which an echo passes as they are, are
//   written in their 7-bit form, ESC and one byte: "^[@" to "^[_" (U+009B is
//   "^[[");
// - an invisible character as "<U+", its code point in upper-case
//   hexadecimal with at least four digits, and ">": "<U+00AD>", "<U+FEFF>",
//   "<U+E0001>".
// Takes as many whole characters and subparts from the front of `bytes` as
// their quoted forms fit in `out`, removes them from `bytes`, and returns
// how many bytes it wrote. Called until `bytes` is empty, it writes the
// quoted form of the whole, in pieces as large as `out`.
// REQUIRES: out.size() >= longest_quoted_character.
std::size_t quote_utf8(std::string_view& bytes, std::span<char> out,
                       quote_for where);

// Returns `text` without the characters with the Unicode White_Space property
// at its start and at its end (U+0009 to U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
// Characters inside the text are kept; bytes that are not well-formed UTF-8
// are never taken for white space.
std::string_view trim_white_space(std::string_view text);
