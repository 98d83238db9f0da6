// SPDX-License-Identifier: MIT
// UTF-8 text as the player types it: checking it, quoting it back to the
// player (on a terminal, with what the terminal would act on made visible),
// and trimming the white space around it. Every
// function takes arbitrary bytes; none reads outside the view it is given.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// True when `bytes` is well-formed UTF-8 (RFC 3629): no overlong forms, no
// surrogates, nothing above U+10FFFF, no stray or missing continuation bytes.
bool is_valid_utf8(std::string_view bytes);

// What a terminal does with a character written to it.
enum class terminal_kind {
  // Draws it as it is: tab, line feed, and every character that is not a
  // control.
  printed,
  // Acts on it: a control character of C0 (U+0000 to U+001F) but tab and
  // line feed, DEL (U+007F), or of C1 (U+0080 to U+009F).
  control,
};

// REQUIRES: `c` is a Unicode scalar value: not a surrogate, and no higher
// than U+10FFFF.
terminal_kind kind_on_terminal(char32_t c);

// Where a quoted text goes: a pipe or a file, or a terminal.
enum class quote_for { pipe, terminal };

// The most one character takes once quoted: four bytes, a character in
// UTF-8. U+FFFD and the 7-bit form of a C1 control take three.
inline constexpr std::size_t longest_quoted_character = 4;

// Quotes `bytes` a piece at a time into `out`, for a pipe or a file:
// each well-formed character as it is, and U+FFFD for each maximal
// ill-formed subpart, so that what is written is always valid UTF-8 and
// valid UTF-8 is copied unchanged. For a terminal, the same, but that each
// control character (kind_on_terminal) is written in caret notation, as a
// terminal's echo shows C0, so that nothing written can move the cursor,
// clear the screen or start an escape sequence: U+0000 to U+001F are "^@"
// to "^_" (ESC is "^[", CR is "^M"), DEL is "^?", and U+0080 to U+009F are
// written in their 7-bit form, ESC and one byte: "^[@" to "^[_" (U+009B is
// "^[[").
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
