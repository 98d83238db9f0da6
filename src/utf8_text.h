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

// What a terminal does with a character written to it, in Unicode 15.0.
enum class terminal_kind {
  // Draws it in a cell of its own, and a mark written after it on it: a base
  // character, of general category L, N, P, S or Zs, that is of no kind
  // below ("a", "5", "?", U+20AC, space, U+00A0).
  base,
  // Acts on it in plain sight, or draws it, and draws no mark on it: tab and
  // line feed, which move the cursor, and the characters of private use
  // (Co), which a font may draw.
  printed,
  // Acts on it: a control character of C0 (U+0000 to U+001F) but tab and
  // line feed, DEL (U+007F), or of C1 (U+0080 to U+009F).
  control,
  // Draws nothing for it, or acts on it unseen: a code point of the property
  // Default_Ignorable_Code_Point, assigned or not, a character of general
  // category Cf, Zl or Zp, such as U+00AD, U+034F, U+200B, U+202E, U+2028,
  // U+FE0F, U+FEFF and U+E0001, and every code point that Unicode 15.0
  // leaves unassigned (Cn), such as U+0378, the noncharacters U+FFFE and
  // U+10FFFF among them.
  invisible,
  // Draws it on the character before it, and as nothing where there is none
  // to draw it on: a mark, of general category Mn, Mc or Me, that is not
  // default-ignorable, such as U+0301, U+0E31 and U+20DD.
  mark,
  // The Hangul jamo and syllables, by their Hangul_Syllable_Type: a leading
  // consonant (L, U+1100 ...), a vowel (V, U+1161 ...), a trailing consonant
  // (T, U+11A8 ...), and a syllable of a leading consonant and a vowel (LV,
  // U+AC00) or of all three (LVT, U+AC01). Each is a letter, and a mark
  // after it is drawn on it; a terminal draws a vowel or a trailing
  // consonant into the syllable it joins, and as nothing where there is
  // none to join.
  hangul_leading,
  hangul_vowel,
  hangul_trailing,
  hangul_lv_syllable,
  hangul_lvt_syllable,
};

// REQUIRES: `c` is a Unicode scalar value: not a surrogate, and no higher
// than U+10FFFF.
terminal_kind kind_on_terminal(char32_t c);

// Where a quoted text goes: a pipe or a file, or a terminal.
enum class quote_for { pipe, terminal };

// What quote_utf8 carries from one piece of a text to the next on a
// terminal: the kind of the character it wrote last, when it wrote it as it
// is, and terminal_kind::printed, which nothing joins, when it wrote it in a
// visible form, or wrote nothing yet. A text starts with a default one.
struct quote_state {
  terminal_kind last_written = terminal_kind::printed;
};

// The most one character takes once quoted: "<U+10FFFF>", ten bytes. A
// character in UTF-8 takes four at most, U+FFFD and the 7-bit form of a C1
// control three.
inline constexpr std::size_t longest_quoted_character = 10;

// Quotes `bytes` a piece at a time into `out`, for a pipe or a file:
// each well-formed character as it is, and U+FFFD for each maximal
// ill-formed subpart, so that what is written is always valid UTF-8 and
// valid UTF-8 is copied unchanged. For a terminal, the same, but that each
// character the terminal would act on or draw as nothing is written in a
// visible form, so that nothing written can move the cursor but as tab and
// line feed do, clear the screen, start an escape sequence, reorder the
// line or hide in it:
// - a control character in caret notation, the form a terminal's echo gives
//   C0: U+0000 to U+001F are "^@" to "^_" (ESC is "^[", CR is "^M"), DEL is
//   "^?", and U+0080 to U+009F, which an echo passes as they are, are
//   written in their 7-bit form, ESC and one byte: "^[@" to "^[_" (U+009B is
//   "^[[");
// - an invisible character as "<U+", its code point in upper-case
//   hexadecimal with at least four digits, and ">": "<U+00AD>", "<U+FEFF>",
//   "<U+E0001>", "<U+10FFFF>";
// - so too a mark with nothing to be drawn on, and a Hangul vowel or
//   trailing consonant with nothing to join: a mark is written as it is
//   only right after a base character, a Hangul jamo or syllable, or a mark,
//   itself written as it is; a vowel only right after a leading consonant,
//   a vowel or an LV syllable written as it is, and a trailing consonant
//   only right after a vowel, a trailing consonant, or an LV or LVT
//   syllable written as it is, as Unicode's grapheme clusters join them.
//   "e" and U+0301 stay as they are; U+0301 at the start of a text, after a
//   control, a tab or a visible form is "<U+0301>".
// Takes as many whole characters and subparts from the front of `bytes` as
// their quoted forms fit in `out`, removes them from `bytes`, and returns
// how many bytes it wrote; `state` goes in as the call before left it, for
// the pieces of one text, and comes out for the next (for a pipe, nothing
// depends on it). Called until `bytes` is empty, it writes the quoted form
// of the whole, in pieces of at most out.size() bytes, the same whatever
// their size.
// REQUIRES: out.size() >= longest_quoted_character.
std::size_t quote_utf8(std::string_view& bytes, std::span<char> out,
                       quote_for where, quote_state& state);

// Returns `text` without the characters with the Unicode White_Space property
// at its start and at its end (U+0009 to U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
// Characters inside the text are kept; bytes that are not well-formed UTF-8
// are never taken for white space.
std::string_view trim_white_space(std::string_view text);
