// SPDX-License-Identifier: MIT
// The unit tests of the UTF-8 text: its checking, its quoting for a pipe and
// for a terminal, the kind of each code point on a terminal against
// Unicode's own data, and the trimming of white space.
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quoted_text.h"
#include "unicode_data.h"
#include "unicode_white_space.h"

namespace {

using namespace std::string_view_literals;

// `c`, of the Basic Multilingual Plane as every White_Space character is, in
// UTF-8.
std::string utf8_of(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6U));
    bytes += static_cast<char>(0x80 | (c & 0x3FU));
  } else {
    bytes += static_cast<char>(0xE0 | (c >> 12U));
    bytes += static_cast<char>(0x80 | ((c >> 6U) & 0x3FU));
    bytes += static_cast<char>(0x80 | (c & 0x3FU));
  }
  return bytes;
}

// Characters next to the White_Space ones (unicode_white_space.h), in value
// or in encoding, that are not White_Space.
constexpr std::string_view not_white_space[] = {
    "\x08",
    "\x0E",
    "\x1C",
    "\x1D",
    "\x1E",
    "\x1F",
    "\x21",
    "\x7F",
    "\xC2\x84",
    "\xC2\x86",
    "\xC2\x9F",
    "\xC2\xA1",
    "\xE1\x9A\x81",
    "\xE1\xA0\x8E",
    "\xE2\x80\x8B",
    "\xE2\x80\x8C",
    "\xE2\x80\x8D",
    "\xE2\x80\xA7",
    "\xE2\x80\xAA",
    "\xE2\x80\xAE",
    "\xE2\x80\xB0",
    "\xE2\x81\x9E",
    "\xE2\x81\xA0",
    "\xE3\x80\x81",
    "\xEF\xBB\xBF",
    "\xEF\xBC\x90",
    // Bytes one bit away from those of white space: U+00C5 and U+00E0 (lead
    // C3 for C2), and the three-byte characters beside U+1680, U+2000,
    // U+2028, U+205F and U+3000 in their lead or their second byte.
    "\xC3\x85",
    "\xC3\xA0",
    "\xE5\x9A\x80",
    "\xE3\x9A\x80",
    "\xE6\x80\x80",
    "\xE2\x81\x80",
    "\xE2\x88\xA8",
    "\xE2\x83\x9F",
    "\xE7\x80\x80",
    "\xEA\x80\x80",
};

// Sequences shaped like white space that are not well-formed: never trimmed.
constexpr std::string_view broken_white_space[] = {
    "\xE2\x80\x7F", "\xE2\x80\xC0", "\xE2\x7F\x80",
    "\xE3\x80\x7F", "\xE1\x9A\x7F", "\xC2\x7F",
};

TEST(TrimWhiteSpace, DropsEveryWhiteSpaceCharacterAtEitherEnd) {
  for (const char32_t c : white_space_code_points) {
    const std::string space = utf8_of(c);
    SCOPED_TRACE(testing::PrintToString(space));
    const std::string around = space + "42";
    EXPECT_EQ("42", trim_white_space(around + space));
    EXPECT_EQ("", trim_white_space(space + space));
  }
}

TEST(TrimWhiteSpace, KeepsCharactersThatAreNotWhiteSpace) {
  for (const std::string_view other : not_white_space) {
    SCOPED_TRACE(testing::PrintToString(other));
    const std::string text = std::string(other) + "42" + std::string(other);
    EXPECT_EQ(text, trim_white_space(" " + text + "\n"));
  }
}

TEST(TrimWhiteSpace, LeavesTheInsideAlone) {
  EXPECT_EQ("4 2", trim_white_space(" \t4 2\r\n"));
  EXPECT_EQ("a\xE3\x80\x80z", trim_white_space("\xE3\x80\x80"
                                               "a\xE3\x80\x80z\xC2\xA0"));
  EXPECT_EQ("", trim_white_space(""));
  EXPECT_EQ("", trim_white_space(" \t\r\n\xE2\x80\xA8 "));
}

TEST(TrimWhiteSpace, TakesNoBrokenSequenceForWhiteSpace) {
  for (const std::string_view broken : broken_white_space) {
    SCOPED_TRACE(testing::PrintToString(broken));
    const std::string text = std::string(broken) + "0" + std::string(broken);
    EXPECT_EQ(text, trim_white_space(text));
  }
  // Truncated white space, and white space bytes behind a lone lead byte.
  EXPECT_EQ("\xE3\x80", trim_white_space("\xE3\x80"));
  EXPECT_EQ("\xC2", trim_white_space("\xC2"));
  EXPECT_EQ("\x80\x80", trim_white_space("\x80\x80"));
  EXPECT_EQ("1\xE2\x80", trim_white_space(" 1\xE2\x80"));
  EXPECT_EQ("\xF0", trim_white_space("\xF0\xE2\x80\x80"));
}

// Well-formed sequences at the edges of each range.
constexpr std::string_view valid_cases[] = {
    ""sv,
    "plain ASCII\n"sv,
    "nul \0 inside"sv,
    "\x7F"sv,
    "\xC2\x80"sv,
    "\xDF\xBF"sv,
    "\xE0\xA0\x80"sv,
    "\xED\x9F\xBF"sv,
    "\xEE\x80\x80"sv,
    "\xEF\xBF\xBF"sv,
    "\xF0\x90\x80\x80"sv,
    "\xF1\x80\x80\x80"sv,  // U+40000
    "\xF2\xA0\x80\x80"sv,
    "\xF3\xBF\xBF\xBF"sv,  // U+FFFFF
    "\xF2\x80\x80\x80z"sv,
    "\xF4\x8F\xBF\xBF"sv,
    // Characters that a terminal draws as nothing, which only a terminal
    // is given in another form: U+FEFF, U+200B, U+2028 and U+E0001.
    "\xEF\xBB\xBF"
    "16"sv,
    "1\xE2\x80\x8B"
    "01"sv,
    "\xE2\x80\xA8\xF3\xA0\x80\x81"sv,
    // Eight and sixteen bytes in a row at or above 0x80, a whole word of
    // them wherever the words start.
    "\xC2\x80\xC2\x80\xC2\x80\xC2\x80"sv,
    "a\xEF\xBF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF\xF0\x90\x80\x80\xDF\xBF"sv,
};

struct utf8_case {
  std::string_view bytes;
  std::string_view quoted;  // with U+FFFD written as "~"
};

// Each kind of ill-formed UTF-8, and how its maximal subparts are replaced.
constexpr utf8_case invalid_cases[] = {
    {"\x80"sv, "~"sv},  // stray continuation byte
    {"a\xBF"
     "b"sv,
     "a~b"sv},
    {"\xC0\xAF"sv, "~~"sv},  // overlong, lead never valid
    {"\xC1\xBF"sv, "~~"sv},
    {"\xE0\x80\xAF"sv, "~~~"sv},       // overlong three-byte form
    {"\xF0\x80\x80\xAF"sv, "~~~~"sv},  // overlong four-byte form
    {"\xED\xA0\x80"sv, "~~~"sv},       // surrogate U+D800
    {"\xED\xBF\xBF"sv, "~~~"sv},       // surrogate U+DFFF
    {"\xF4\x90\x80\x80"sv, "~~~~"sv},  // U+110000
    {"\xF5\x80\x80\x80"sv, "~~~~"sv},  // lead byte above F4
    {"\xFF"sv, "~"sv},
    {"\xC2"sv, "~"sv},  // truncated at the end
    {"\xE2\x82"sv, "~"sv},
    {"\xF0\x9F\x98"sv, "~"sv},
    {"\xE2\x82"
     "A"sv,
     "~A"sv},  // truncated before another character
    {"\xF0\x9F\x98\n"sv, "~\n"sv},
    {"\xE2\x82\xE2\x82\xAC"sv, "~\xE2\x82\xAC"sv},
    // Later continuation bytes just outside 80 to BF.
    {"\xE2\x82\x7F"sv, "~\x7F"sv},
    {"\xE2\x82\xC0"sv, "~~"sv},
    {"\xF1\x80\x80\x7F"sv, "~\x7F"sv},
    {"\xF3\x80\xC0\x80"sv, "~~~"sv},
    // A lead byte of four taken for more would swallow what follows.
    {"\xF2\x80\x80\x80\x80"sv, "\xF2\x80\x80\x80~"sv},
    // Whole words of bytes at or above 0x80, none of them well-formed.
    {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv, "~~~~~~~~"sv},
    {"a\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"sv,
     "a~~~~~~~~~~~~~~~~"sv},
    // The example of the Unicode Standard's "substitution of maximal subparts".
    {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64"sv, "a~~~b~c~~d"sv},
};

std::string with_replacement_characters(std::string_view quoted) {
  std::string text;
  for (const char c : quoted) {
    text += c == '~' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
  }
  return text;
}

// The sizes of pieces tried: the least quote_utf8 takes and the sizes after
// it, so that the longest quoted form of a character meets the end of a
// piece at every offset, and one that holds every case whole.
constexpr auto piece_sizes = [] {
  std::array<std::size_t, longest_quoted_character + 1> sizes{};
  for (std::size_t i = 0; i < longest_quoted_character; ++i) {
    sizes[i] = longest_quoted_character + i;
  }
  sizes.back() = 4096;
  return sizes;
}();

TEST(Utf8, AcceptsWellFormedSequencesUnchanged) {
  for (const std::string_view bytes : valid_cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_TRUE(is_valid_utf8(bytes));
    for (const std::size_t piece : piece_sizes) {
      EXPECT_EQ(bytes, quoted_text(bytes, piece)) << piece;
    }
  }
}

TEST(Utf8, ReplacesEachMaximalSubpartOfIllFormedSequences) {
  for (const utf8_case& sample : invalid_cases) {
    SCOPED_TRACE(testing::PrintToString(sample.bytes));
    EXPECT_FALSE(is_valid_utf8(sample.bytes));
    for (const std::size_t piece : piece_sizes) {
      const std::string quoted = quoted_text(sample.bytes, piece);
      EXPECT_EQ(with_replacement_characters(sample.quoted), quoted) << piece;
      EXPECT_TRUE(is_valid_utf8(quoted));
    }
  }
}

TEST(QuoteUtf8, FillsAPieceAtATimeWithoutSplittingACharacter) {
  // Each piece of the least size ends where the next character would not
  // fit: what is left starts a character, or an ill-formed subpart, of its
  // own.
  std::array<char, longest_quoted_character> out{};
  quote_state state;
  std::string_view bytes =
      "abcdefgh\xE2\x82\xAC\xFF\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(8U, quote_utf8(bytes, out, quote_for::pipe, state));
  EXPECT_EQ("\xE2\x82\xAC\xFF\xE2\x82\xAC\xF0\x9F\x98\x80", bytes);
  EXPECT_EQ(9U, quote_utf8(bytes, out, quote_for::pipe, state));
  EXPECT_EQ("\xE2\x82\xAC\xEF\xBF\xBD\xE2\x82\xAC",
            std::string_view(out.data(), 9));
  EXPECT_EQ(4U, quote_utf8(bytes, out, quote_for::pipe, state));
  EXPECT_EQ("", bytes);
  EXPECT_EQ(0U, quote_utf8(bytes, out, quote_for::pipe, state));
  // Nor is the longest visible form split on a terminal: U+10FFFF, with
  // six digits.
  bytes =
      "a\xF4\x8F\xBF\xBF"
      "b\x1B";
  EXPECT_EQ(1U, quote_utf8(bytes, out, quote_for::terminal, state));
  EXPECT_EQ(10U, quote_utf8(bytes, out, quote_for::terminal, state));
  EXPECT_EQ("<U+10FFFF>", std::string_view(out.data(), 10));
  EXPECT_EQ(3U, quote_utf8(bytes, out, quote_for::terminal, state));
  EXPECT_EQ("b^[", std::string_view(out.data(), 3));
  EXPECT_EQ("", bytes);
}

TEST(QuoteUtf8, CarriesWhatTheLastCharacterLeftFromOnePieceToTheNext) {
  // A mark or a Hangul jamo that starts a piece goes on what ended the piece
  // before, or is shown by its code point when that was not written as it
  // is; from a fresh state, the rest is a text of its own.
  std::array<char, longest_quoted_character> out{};
  const struct {
    std::string_view bytes;
    std::string_view first;
    std::string_view second;  // with the state the first piece left
    std::string_view alone;   // from a fresh state
  } cases[] = {
      // U+0301 after "i", and after "<U+200B>".
      {"abcdefghi\xCC\x81", "abcdefghi", "\xCC\x81", "<U+0301>"},
      {"12\xE2\x80\x8B\xCC\x81", "12<U+200B>", "<U+0301>", "<U+0301>"},
      // U+11A8, a trailing consonant, after the syllable U+AC00.
      {"1234567\xEA\xB0\x80\xE1\x86\xA8", "1234567\xEA\xB0\x80", "\xE1\x86\xA8",
       "<U+11A8>"},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(testing::PrintToString(sample.bytes));
    std::string_view bytes = sample.bytes;
    quote_state state;
    std::size_t size = quote_utf8(bytes, out, quote_for::terminal, state);
    EXPECT_EQ(sample.first, std::string_view(out.data(), size));
    std::string_view rest = bytes;
    size = quote_utf8(bytes, out, quote_for::terminal, state);
    EXPECT_EQ(sample.second, std::string_view(out.data(), size));
    EXPECT_EQ("", bytes);
    quote_state fresh;
    size = quote_utf8(rest, out, quote_for::terminal, fresh);
    EXPECT_EQ(sample.alone, std::string_view(out.data(), size));
  }
  // A pipe takes no notice of the state, and leaves it alone.
  quote_state state{terminal_kind::control};
  std::string_view bytes = "\xCC\x81";
  EXPECT_EQ(2U, quote_utf8(bytes, out, quote_for::pipe, state));
  EXPECT_EQ(terminal_kind::control, state.last_written);
}

// A text and how it is quoted for a terminal.
struct terminal_case {
  std::string_view bytes;
  std::string_view quoted;
};

void expect_quoted_for_terminal(std::span<const terminal_case> cases) {
  for (const terminal_case& sample : cases) {
    SCOPED_TRACE(testing::PrintToString(sample.bytes));
    for (const std::size_t piece : piece_sizes) {
      EXPECT_EQ(sample.quoted,
                quoted_text(sample.bytes, piece, quote_for::terminal))
          << piece;
    }
  }
}

TEST(QuoteUtf8ForTerminal, WritesControlCharactersInCaretNotation) {
  const terminal_case cases[] = {
      // Keys that send escape sequences, and sequences that would clear the
      // screen or set the window's title.
      {"\x1B[A", "^[[A"},
      {"\x1B[H\x1B[2J", "^[[H^[[2J"},
      {"\x1B]0;title\x07", "^[]0;title^G"},
      {"\x1B", "^["},
      // The ends of the C0 range, DEL, and CR wherever it stands.
      {"\0"sv, "^@"},
      {"\x01\x08\x0B\x0C\x0D\x1F", "^A^H^K^L^M^_"},
      {"\x7F", "^?"},
      {"7\r\n", "7^M\n"},
      // C1 controls in their 7-bit form, ESC and one byte.
      {"\xC2\x80", "^[@"},
      {"\xC2\x85", "^[E"},
      {"\xC2\x9B\x32J", "^[[2J"},
      {"\xC2\x9F", "^[_"},
      // What a terminal prints as it is stays so: tab, line feed, printable
      // ASCII, the characters beside the C1 range, and all the rest.
      {"a\tb ~\n", "a\tb ~\n"},
      {"^[ \xC2\xA0 \xC3\x80 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "^[ \xC2\xA0 \xC3\x80 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // Ill-formed bytes are U+FFFD, as on a pipe, even a lone C1 byte.
      {"\x9B\xC2\n", "\xEF\xBF\xBD\xEF\xBF\xBD\n"},
  };
  expect_quoted_for_terminal(cases);
}

TEST(QuoteUtf8ForTerminal, WritesInvisibleCharactersAsTheirCodePoints) {
  const terminal_case cases[] = {
      // A byte order mark, a zero-width space inside a number, a soft
      // hyphen, a right-to-left override, the separators of lines and
      // paragraphs, and format characters with four and five digits (six are
      // for unassigned code points, below).
      {"\xEF\xBB\xBF"
       "16\n",
       "<U+FEFF>16\n"},
      {"1\xE2\x80\x8B"
       "01",
       "1<U+200B>01"},
      {"co\xC2\xADop", "co<U+00AD>op"},
      {"\xE2\x80\xAE"
       "abc",
       "<U+202E>abc"},
      {"\xE2\x80\xA8\xE2\x80\xA9", "<U+2028><U+2029>"},
      {"\xD8\x80\xD8\x9C\xF0\x91\x82\xBD", "<U+0600><U+061C><U+110BD>"},
      {"\xF3\xA0\x80\x81\xF3\xA0\x81\xBF", "<U+E0001><U+E007F>"},
      // Default-ignorable characters of other categories: a combining
      // grapheme joiner inside a number, an emoji's variation selector, the
      // first and the last of the other variation selectors, and the Hangul
      // fillers.
      {"1\xCD\x8F"
       "01",
       "1<U+034F>01"},
      {"\xF0\x9F\x98\x80\xEF\xB8\x8F", "\xF0\x9F\x98\x80<U+FE0F>"},
      {"\xEF\xB8\x80\xF3\xA0\x84\x80\xF3\xA0\x87\xAF",
       "<U+FE00><U+E0100><U+E01EF>"},
      {"\xE1\x85\x9F\xE3\x85\xA4\xEF\xBE\xA0", "<U+115F><U+3164><U+FFA0>"},
      // Code points that Unicode 15.0 holds in reserve as default-ignorable,
      // unassigned: U+2065, U+FFF0, and the first and the last of
      // U+E0000 to U+E0FFF.
      {"\xE2\x81\xA5\xEF\xBF\xB0\xF3\xA0\x80\x80\xF3\xA0\xBF\xBF",
       "<U+2065><U+FFF0><U+E0000><U+E0FFF>"},
      // Their neighbours, which a terminal prints: U+00AC, U+00AE, U+200A
      // (a space), U+2010, U+034E and U+0350 (marks, after it), U+FE10,
      // U+FEFC and U+FFFC; and characters far from them. (U+FEFE and
      // U+E1000 are unassigned, below.)
      {"\xC2\xAC\xC2\xAE\xE2\x80\x8A\xE2\x80\x90\xCD\x8E\xCD\x90",
       "\xC2\xAC\xC2\xAE\xE2\x80\x8A\xE2\x80\x90\xCD\x8E\xCD\x90"},
      {"\xEF\xB8\x90\xEF\xBB\xBC\xEF\xBF\xBC",
       "\xEF\xB8\x90\xEF\xBB\xBC\xEF\xBF\xBC"},
      {"\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80",
       "\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
      // Beside controls and ill-formed bytes, each keeps its own form.
      {"\x1B\xE2\x80\x8B\xFF\xC2\x9B\n", "^[<U+200B>\xEF\xBF\xBD^[[\n"},
  };
  expect_quoted_for_terminal(cases);
}

TEST(QuoteUtf8ForTerminal, WritesUnassignedCodePointsAsTheirCodePoints) {
  const terminal_case cases[] = {
      // An unassigned code point inside a number, and beside it the
      // assigned U+0377 and U+037A.
      {"1\xCD\xB8"
       "6",
       "1<U+0378>6"},
      {"\xCD\xB7\xCD\xB9\xCD\xBA", "\xCD\xB7<U+0379>\xCD\xBA"},
      // Noncharacters: U+FDD0 and U+FDEF, and the last two of planes 0, 1,
      // 14 and 16, the last with six digits.
      {"\xEF\xB7\x90\xEF\xB7\xAF", "<U+FDD0><U+FDEF>"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF\xF0\x9F\xBF\xBE\xF0\x9F\xBF\xBF",
       "<U+FFFE><U+FFFF><U+1FFFE><U+1FFFF>"},
      {"\xF3\xAF\xBF\xBE\xF4\x8F\xBF\xBE\xF4\x8F\xBF\xBF",
       "<U+EFFFE><U+10FFFE><U+10FFFF>"},
      // U+FEFE, next to the byte order mark; U+E1000, after the tags and
      // their reserve; U+323B0, the first of the planes' great gap.
      {"\xEF\xBB\xBE\xF3\xA1\x80\x80\xF0\xB2\x8E\xB0",
       "<U+FEFE><U+E1000><U+323B0>"},
      // The ranges of First and Last in UnicodeData.txt are assigned, at
      // their ends: CJK U+3400 and U+4DBF, U+20000, the syllables U+AC00
      // and U+D7A3, and private use U+E000, U+F8FF, U+F0000, U+FFFFD and
      // U+10FFFD.
      {"\xE3\x90\x80\xE4\xB6\xBF\xF0\xA0\x80\x80\xEA\xB0\x80\xED\x9E\xA3",
       "\xE3\x90\x80\xE4\xB6\xBF\xF0\xA0\x80\x80\xEA\xB0\x80\xED\x9E\xA3"},
      {"\xEE\x80\x80\xEF\xA3\xBF\xF3\xB0\x80\x80\xF3\xBF\xBF\xBD\xF4\x8F\xBF"
       "\xBD",
       "\xEE\x80\x80\xEF\xA3\xBF\xF3\xB0\x80\x80\xF3\xBF\xBF\xBD\xF4\x8F\xBF"
       "\xBD"},
      // Assigned in Unicode 15.0, which an older terminal may draw as
      // nothing: U+1FAE8, the shaking face.
      {"\xF0\x9F\xAB\xA8", "\xF0\x9F\xAB\xA8"},
  };
  expect_quoted_for_terminal(cases);
}

TEST(QuoteUtf8ForTerminal, WritesAMarkAsItIsOnlyOnWhatCarriesIt) {
  const terminal_case cases[] = {
      // On a letter, a digit, a space, a symbol, U+FFFD as it was typed,
      // and on a mark so carried: as they are.
      {"e\xCC\x81", "e\xCC\x81"},
      {"1\xCC\x81 \xE2\x83\x9D\xE2\x82\xAC\xE2\x83\x9D",
       "1\xCC\x81 \xE2\x83\x9D\xE2\x82\xAC\xE2\x83\x9D"},
      {"\xEF\xBF\xBD\xCC\x81", "\xEF\xBF\xBD\xCC\x81"},
      {"e\xCC\x81\xCC\xA3\xCC\x88", "e\xCC\x81\xCC\xA3\xCC\x88"},
      // Thai U+0E31 on U+0E01, Devanagari U+0903 (a spacing mark, Mc) on
      // U+0915, and U+0301 on a Hangul leading consonant and a syllable.
      {"\xE0\xB8\x81\xE0\xB8\xB1\xE0\xA4\x95\xE0\xA4\x83",
       "\xE0\xB8\x81\xE0\xB8\xB1\xE0\xA4\x95\xE0\xA4\x83"},
      {"\xE1\x84\x80\xCC\x81\xEA\xB0\x80\xCC\x81",
       "\xE1\x84\x80\xCC\x81\xEA\xB0\x80\xCC\x81"},
      // Opening the text: U+0301, U+20DD (enclosing, Me), U+0E31, U+0903,
      // and a mark after one so shown.
      {"\xCC\x81", "<U+0301>"},
      {"\xE2\x83\x9D"
       "1",
       "<U+20DD>1"},
      {"\xE0\xB8\xB1", "<U+0E31>"},
      {"\xE0\xA4\x83", "<U+0903>"},
      {"\xCC\x81\xCC\xA3", "<U+0301><U+0323>"},
      // After a control, which would put it on the caret form's letter,
      // after a C1 control, and after a form of the game's own: an
      // invisible character, an unassigned one, a default-ignorable mark,
      // and U+FFFD for an ill-formed byte.
      {"\x01\xCC\x81", "^A<U+0301>"},
      {"\xC2\x9B\xCC\x81", "^[[<U+0301>"},
      {"\xE2\x80\x8B\xCC\x81", "<U+200B><U+0301>"},
      {"\xCD\xB8\xCC\x81", "<U+0378><U+0301>"},
      {"e\xEF\xB8\x8F\xCC\x81", "e<U+FE0F><U+0301>"},
      {"\xFF\xCC\x81", "\xEF\xBF\xBD<U+0301>"},
      // After tab and line feed, which move the cursor, and after a
      // character of private use, which carries nothing.
      {"\t\xCC\x81", "\t<U+0301>"},
      {"a\n\xCC\x81", "a\n<U+0301>"},
      {"\xEE\x80\x80\xCC\x81", "\xEE\x80\x80<U+0301>"},
      // Marks that are default-ignorable stay invisible after a letter: the
      // combining grapheme joiner, the variation selectors, the Mongolian
      // free variation selectors after a Mongolian letter.
      {"e\xCD\x8F", "e<U+034F>"},
      {"e\xEF\xB8\x80\xE8\xBE\xBB\xF3\xA0\x84\x80",
       "e<U+FE00>\xE8\xBE\xBB<U+E0100>"},
      {"\xE1\xA0\xA0\xE1\xA0\x8B\xE1\xA0\xA0\xE1\xA0\x8F",
       "\xE1\xA0\xA0<U+180B>\xE1\xA0\xA0<U+180F>"},
      // An emoji joined by U+200D shows the joiner, and the emoji after it
      // as it is; a keycap's U+20E3 after its shown U+FE0F is shown too.
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
       "\xF0\x9F\x91\xA8<U+200D>\xF0\x9F\x91\xA9"},
      {"1\xEF\xB8\x8F\xE2\x83\xA3", "1<U+FE0F><U+20E3>"},
      // Pieces of ten bytes end right before a mark: after a letter, and
      // after a form.
      {"123456789\xCC\x81", "123456789\xCC\x81"},
      {"12\xE2\x80\x8B\xCC\x81", "12<U+200B><U+0301>"},
  };
  expect_quoted_for_terminal(cases);
}

TEST(QuoteUtf8ForTerminal,
     WritesAHangulVowelOrTrailingConsonantOnlyWhereItJoins) {
  const terminal_case cases[] = {
      // L V T, and L V V T T, as they are; and the syllables: LV before V
      // or T, LVT before T.
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8",
       "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8"},
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x85\xB5\xE1\x86\xA8\xE1\x86\xBA",
       "\xE1\x84\x80\xE1\x85\xA1\xE1\x85\xB5\xE1\x86\xA8\xE1\x86\xBA"},
      {"\xEA\xB0\x80\xE1\x85\xB5\xEA\xB0\x80\xE1\x86\xA8\xEA\xB0\x81\xE1\x86"
       "\xBA",
       "\xEA\xB0\x80\xE1\x85\xB5\xEA\xB0\x80\xE1\x86\xA8\xEA\xB0\x81\xE1\x86"
       "\xBA"},
      // Those of Hangul Jamo Extended-A and -B: U+A960, U+D7B0 and U+D7CB.
      {"\xEA\xA5\xA0\xED\x9E\xB0\xED\x9F\x8B",
       "\xEA\xA5\xA0\xED\x9E\xB0\xED\x9F\x8B"},
      // Opening the text: a vowel, U+1161 and U+D7B0, and a trailing
      // consonant, U+11A8 and U+D7CB; a trailing consonant after a vowel so
      // shown.
      {"\xE1\x85\xA1", "<U+1161>"},
      {"\xED\x9E\xB0", "<U+D7B0>"},
      {"\xE1\x86\xA8", "<U+11A8>"},
      {"\xED\x9F\x8B", "<U+D7CB>"},
      {"\xE1\x85\xA1\xE1\x86\xA8", "<U+1161><U+11A8>"},
      // With nothing to join: a trailing consonant after a leading one, a
      // vowel after an LVT syllable or a trailing consonant, either after a
      // letter, a mark, or the fillers, U+115F and U+1160, which are
      // invisible.
      {"\xE1\x84\x80\xE1\x86\xA8", "\xE1\x84\x80<U+11A8>"},
      {"\xEA\xB0\x81\xE1\x85\xA1", "\xEA\xB0\x81<U+1161>"},
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8\xE1\x85\xA1",
       "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8<U+1161>"},
      {"a\xE1\x85\xA1"
       "a\xE1\x86\xA8",
       "a<U+1161>a<U+11A8>"},
      {"\xE1\x84\x80\xCC\x81\xE1\x85\xA1", "\xE1\x84\x80\xCC\x81<U+1161>"},
      {"\xE1\x85\x9F\xE1\x85\xA1\xE1\x85\xA0\xE1\x86\xA8",
       "<U+115F><U+1161><U+1160><U+11A8>"},
      // A piece of ten bytes ends right before a trailing consonant.
      {"1234567\xEA\xB0\x80\xE1\x86\xA8", "1234567\xEA\xB0\x80\xE1\x86\xA8"},
  };
  expect_quoted_for_terminal(cases);
}

TEST(KindOnTerminal, FollowsUnicode15) {
  // Control characters are Unicode's Cc, but tab and line feed, which a
  // terminal prints; the invisible ones are those a terminal draws as
  // nothing (unicode_15_drawn_as_nothing), every unassigned code point among
  // them; then tab, line feed and private use (Co) are printed, the marks
  // (M) are marks, the Hangul jamo and syllables are of their
  // Hangul_Syllable_Type, and every other character is a base character.
  std::string why;
  const std::optional<general_categories> categories =
      unicode_15_categories(why);
  if (!categories) {
    GTEST_SKIP() << why;
  }
  const std::optional<std::vector<bool>> drawn =
      unicode_15_drawn_as_nothing(*categories, why);
  const std::optional<std::vector<hangul_syllable_type>> hangul =
      unicode_hangul_syllable_types(why);
  if (!drawn || !hangul) {
    GTEST_SKIP() << why;
  }
  int wrong = 0;
  for (char32_t c = 0; c <= 0x10FFFF && wrong < 10; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
      continue;  // surrogates are no characters
    }
    const std::string_view category((*categories)[c].data(), 2);
    terminal_kind expected = terminal_kind::base;
    if (category == "Cc" && c != U'\t' && c != U'\n') {
      expected = terminal_kind::control;
    } else if ((*drawn)[c]) {
      expected = terminal_kind::invisible;
    } else if (category == "Cc" || category == "Co") {
      expected = terminal_kind::printed;
    } else if (category[0] == 'M') {
      expected = terminal_kind::mark;
    } else {
      switch ((*hangul)[c]) {
        case hangul_syllable_type::none:
          break;
        case hangul_syllable_type::l:
          expected = terminal_kind::hangul_leading;
          break;
        case hangul_syllable_type::v:
          expected = terminal_kind::hangul_vowel;
          break;
        case hangul_syllable_type::t:
          expected = terminal_kind::hangul_trailing;
          break;
        case hangul_syllable_type::lv:
          expected = terminal_kind::hangul_lv_syllable;
          break;
        case hangul_syllable_type::lvt:
          expected = terminal_kind::hangul_lvt_syllable;
          break;
      }
    }
    if (kind_on_terminal(c) != expected) {
      ++wrong;
      ADD_FAILURE() << "U+" << std::hex << std::uppercase
                    << static_cast<unsigned>(c) << ", of category " << category;
    }
  }
}

TEST(Utf8, ReadsNoFurtherThanTheViewEnds) {
  // The view stops inside a sequence whose remaining bytes lie beyond it.
  const std::string_view whole = "\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_FALSE(is_valid_utf8(whole.substr(0, 2)));
  EXPECT_FALSE(is_valid_utf8(whole.substr(3, 3)));
  EXPECT_EQ("\xEF\xBF\xBD", quoted_text(whole.substr(3, 3)));
  EXPECT_EQ("\xE2\x82",
            trim_white_space(std::string_view("\xE2\x82\x80").substr(0, 2)));
}

TEST(Utf8, KeepsTheSecondByteInTheRangeItsLeadByteAllows) {
  // The lead bytes whose second byte has a narrower range than 80 to BF:
  // the first and the last byte allowed, and the nearest refused on either
  // side. The rest of each sequence is well-formed.
  const struct {
    unsigned char lead;
    unsigned char second;
    bool valid;
  } cases[] = {
      {0xE0, 0x9F, false}, {0xE0, 0xA0, true},  {0xE0, 0xBF, true},
      {0xE0, 0xC0, false}, {0xED, 0x7F, false}, {0xED, 0x80, true},
      {0xED, 0x9F, true},  {0xED, 0xA0, false}, {0xF0, 0x8F, false},
      {0xF0, 0x90, true},  {0xF0, 0xBF, true},  {0xF0, 0xC0, false},
      {0xF4, 0x7F, false}, {0xF4, 0x80, true},  {0xF4, 0x8F, true},
      {0xF4, 0x90, false},
  };
  for (const auto& sample : cases) {
    std::string bytes{static_cast<char>(sample.lead),
                      static_cast<char>(sample.second), '\x80'};
    if (sample.lead >= 0xF0) {
      bytes += '\x80';
    }
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(sample.valid, is_valid_utf8(bytes));
    EXPECT_EQ(sample.valid, is_valid_utf8("ascii before " + bytes + " after"));
  }
}

TEST(Utf8, FindsABadByteAtEveryPlaceInARunOfAscii) {
  // A run of ASCII is checked several bytes at a time: a byte with its high
  // bit set must be found wherever it stands in such a group, and a
  // well-formed character must be let through there.
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, 'a');
      text[at] = '\x80';
      SCOPED_TRACE(testing::Message() << length << " bytes, bad at " << at);
      EXPECT_FALSE(is_valid_utf8(text));
      text.replace(at, 1, "\xC3\xA9");
      EXPECT_TRUE(is_valid_utf8(text));
      EXPECT_TRUE(is_valid_utf8(std::string(length, 'b')));
    }
  }
}

}  // namespace
