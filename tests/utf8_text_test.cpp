// SPDX-License-Identifier: MIT
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quoted_text.h"
#include "unicode_data.h"

namespace {

using namespace std::string_view_literals;

// Every character with the White_Space property, as UTF-8.
constexpr std::string_view white_space[] = {
    "\t",           "\n",           "\v",
    "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

// Characters next to those, in value or in encoding, that are not White_Space.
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
  for (const std::string_view space : white_space) {
    SCOPED_TRACE(testing::PrintToString(space));
    const std::string text = std::string(space) + "42" + std::string(space);
    EXPECT_EQ("42", trim_white_space(text));
    EXPECT_EQ("", trim_white_space(std::string(space) + std::string(space)));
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
  std::string_view bytes =
      "abcdefg\xE2\x82\xAC\xFF\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(7U, quote_utf8(bytes, out, quote_for::pipe));
  EXPECT_EQ("\xE2\x82\xAC\xFF\xE2\x82\xAC\xF0\x9F\x98\x80", bytes);
  EXPECT_EQ(9U, quote_utf8(bytes, out, quote_for::pipe));
  EXPECT_EQ("\xE2\x82\xAC\xEF\xBF\xBD\xE2\x82\xAC",
            std::string_view(out.data(), 9));
  EXPECT_EQ(4U, quote_utf8(bytes, out, quote_for::pipe));
  EXPECT_EQ("", bytes);
  EXPECT_EQ(0U, quote_utf8(bytes, out, quote_for::pipe));
  // Nor is the longest visible form split on a terminal.
  bytes =
      "a\xF3\xA0\x81\xBF"
      "b\x1B";
  EXPECT_EQ(1U, quote_utf8(bytes, out, quote_for::terminal));
  EXPECT_EQ(9U, quote_utf8(bytes, out, quote_for::terminal));
  EXPECT_EQ("<U+E007F>", std::string_view(out.data(), 9));
  EXPECT_EQ(3U, quote_utf8(bytes, out, quote_for::terminal));
  EXPECT_EQ("b^[", std::string_view(out.data(), 3));
  EXPECT_EQ("", bytes);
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
      // paragraphs, and the least and the greatest code point of the kind,
      // with four, five and no more than five digits.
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
      // (a space), U+2010, U+034E, U+0350, U+FE10, U+FEFE, U+FFFC and
      // U+E1000 (unassigned); and characters far from them.
      {"\xC2\xAC\xC2\xAE\xE2\x80\x8A\xE2\x80\x90\xCD\x8E\xCD\x90",
       "\xC2\xAC\xC2\xAE\xE2\x80\x8A\xE2\x80\x90\xCD\x8E\xCD\x90"},
      {"\xEF\xB8\x90\xEF\xBB\xBE\xEF\xBF\xBC\xF3\xA1\x80\x80",
       "\xEF\xB8\x90\xEF\xBB\xBE\xEF\xBF\xBC\xF3\xA1\x80\x80"},
      {"\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80",
       "\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
      // Beside controls and ill-formed bytes, each keeps its own form.
      {"\x1B\xE2\x80\x8B\xFF\xC2\x9B\n", "^[<U+200B>\xEF\xBF\xBD^[[\n"},
  };
  expect_quoted_for_terminal(cases);
}

TEST(KindOnTerminal, FollowsUnicode15) {
  // Control characters are Unicode's Cc, but tab and line feed, which a
  // terminal prints; the invisible ones are those a terminal draws as
  // nothing (unicode_15_drawn_as_nothing), the unassigned default-ignorable
  // code points among them; every other code point, assigned or not, is
  // printed. A code point whose answer a later Unicode's files cannot tell
  // is left out.
  std::string why;
  const std::optional<general_categories> categories =
      unicode_15_categories(why);
  const std::optional<std::vector<drawn_as_nothing>> drawn =
      unicode_15_drawn_as_nothing(why);
  if (!categories || !drawn) {
    GTEST_SKIP() << why;
  }
  int wrong = 0;
  for (char32_t c = 0; c <= 0x10FFFF && wrong < 10; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) ||
        (*drawn)[c] == drawn_as_nothing::unknown) {
      continue;  // surrogates are no characters
    }
    const std::string_view category((*categories)[c].data(), 2);
    terminal_kind expected = terminal_kind::printed;
    if (category == "Cc" && c != U'\t' && c != U'\n') {
      expected = terminal_kind::control;
    } else if ((*drawn)[c] == drawn_as_nothing::yes) {
      expected = terminal_kind::invisible;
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
