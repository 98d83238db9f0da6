// SPDX-License-Identifier: MIT
// UTF-8 text as the player types it: checking it, repairing it for display
// (on a terminal, with its control characters made visible), and trimming
// the white space around it. Every function takes arbitrary bytes; none
// reads outside the view it is given.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// True when `bytes` is well-formed UTF-8 (RFC 3629): no overlong forms, no
// surrogates, nothing above U+10FFFF, no stray or missing continuation bytes.
bool is_valid_utf8(std::string_view bytes);

// The longest a character is in UTF-8, and so the least room that
// repair_utf8 needs to make progress.
inline constexpr std::size_t longest_utf8_character = 4;

// Repairs `bytes` a piece at a time into `out`: each well-formed character
// as it is, and U+FFFD for each maximal ill-formed subpart, so that what is
// written is always valid UTF-8 and valid UTF-8 is copied unchanged. Takes
// as many whole characters and subparts from the front of `bytes` as their
// repair fits in `out`, removes them from `bytes`, and returns how many
// bytes it wrote. Called until `bytes` is empty, it writes the repair of the
// whole, in pieces as large as `out`.
// REQUIRES: out.size() >= longest_utf8_character.
std::size_t repair_utf8(std::string_view& bytes, std::span<char> out);

// As repair_utf8, for a terminal: each control character but tab and line
// feed is shown in caret notation, as a terminal's echo shows it, so that
// nothing written can move the cursor, clear the screen or start an escape
// sequence. U+0000 to U+001F are "^@" to "^_" (ESC is "^[", CR is "^M"), DEL
// is "^?", and U+0080 to U+009F are shown in their 7-bit form, ESC and one
// byte: "^[@" to "^[_" (U+009B is "^[["). Every other character, and U+FFFD
// for each maximal ill-formed subpart, is as repair_utf8 writes it.
// REQUIRES: out.size() >= longest_utf8_character.
std::size_t repair_utf8_for_terminal(std::string_view& bytes,
                                     std::span<char> out);

// Returns `text` without the characters with the Unicode White_Space property
// at its start and at its end (U+0009 to U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
// Characters inside the text are kept; bytes that are not well-formed UTF-8
// are never taken for white space.
std::string_view trim_white_space(std::string_view text);
