// SPDX-License-Identifier: MIT
// The unit tests of number_prompt: a line judged, the digits and numbers
// read from it, the complaint, and the asking.
#include "number_prompt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "binary_notation.h"
#include "decimal_value.h"
#include "game_texts.h"
#include "memory_streams.h"

namespace {

using namespace std::string_view_literals;

// These tests follow a typed line through number_prompt's layers, from the innermost outwards.
// First come read_digits with decimal_value and the stop words, then judge_line, which trims a raw
// line and sorts it into number, stop word or other. After those come write_not_a_number, which
// quotes a refused line, and the loops ask_number and ask_digits, which read lines until one
// settles the matter. Most tests walk a table of inputs under SCOPED_TRACE, so a failure names its
// row. The asking tests run on memory_streams, whose output and error text is compared byte for
// byte.
struct number_case {
  std::string_view text;
  std::optional<std::uint32_t> value;
};

// The number that `text` holds for ask_number: its digits (read_digits),
// read as a 32-bit value (decimal_value).
std::optional<std::uint32_t> number_in(std::string_view text) {
  const std::optional<std::string_view> digits = read_digits(text);
  // Two different failures end as the same nullopt: text that is no run of digits, as "4+", and
  // digits that do not fit, as "4294967296".
  return digits ? decimal_value(*digits) : std::nullopt;
}

TEST(NumberIn, FollowsTheDecimalRules) {
  // 4294967295 is the largest 32-bit value, and padding it with zeros must not count as overflow.
  // 18446744073709551617 is 2^64 + 1, which would come out as 1 if the sum wrapped around in 64
  // bits.
  const number_case cases[] = {
      {"42", 42},
      {"+42", 42},
      {"042", 42},
      {"007", 7},
      {"0", 0},
      {"+0", 0},
      {"00", 0},
      {"4294967295", 4294967295U},
      {"00004294967295", 4294967295U},
      {"4294967296", std::nullopt},
      {"9999999999", std::nullopt},
      {"18446744073709551617", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"++4", std::nullopt},
      {"+-4", std::nullopt},
      {"4+", std::nullopt},
      {"4 2", std::nullopt},
      {"4.0", std::nullopt},
      {"1,000", std::nullopt},
      {"1_000", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"1/", std::nullopt},  // the neighbours of the digits in ASCII
      {"1:", std::nullopt},
      {"/0", std::nullopt},
      {":0", std::nullopt},
      {" 42", std::nullopt},  // trimming is the caller's business
      {"4\0"
       "2"sv,
       std::nullopt},
      {"\xEF\xBC\x94\xEF\xBC\x92", std::nullopt},  // full-width 42
      {"\xD9\xA4", std::nullopt},                  // Arabic-Indic four
  };
  for (const number_case& sample : cases) {
    SCOPED_TRACE(testing::PrintToString(sample.text));
    EXPECT_EQ(sample.value, number_in(sample.text));
  }
}

TEST(ReadDigits, AcceptsAnyLengthAndDropsLeadingZeros) {
  // 5002 digits, far past any integer type, so the digits have to be handled as text. Both strings
  // are named variables because the table holds only views of them, which would dangle on
  // temporaries.
  const std::string long_digits = "1" + std::string(5000, '0') + "1";
  const std::string zeros_then_five = std::string(1'000'000, '0') + "5";
  const struct {
    std::string_view text;
    std::optional<std::string_view> digits;
  } cases[] = {
      {"10000000000", "10000000000"},
      {"+0010000000000", "10000000000"},
      {"000", "0"},
      {"+0", "0"},
      {"101", "101"},
      {long_digits, long_digits},
      {zeros_then_five, "5"},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-101", std::nullopt},
      {"++1", std::nullopt},
      {"1 0", std::nullopt},
      {"10b", std::nullopt},
      {"10:", std::nullopt},
      {"/10", std::nullopt},
  };
  for (const auto& sample : cases) {
    // The trace is cut to 40 bytes, since one of the samples is a million zeros long.
    SCOPED_TRACE(testing::PrintToString(sample.text.substr(0, 40)));
    EXPECT_EQ(sample.digits, read_digits(sample.text));
  }
}

TEST(StopWords, MatchExactlyAndCaseSensitively) {
  for (const std::string_view word : stop_word_texts) {
    EXPECT_TRUE(is_stop_word(word)) << word;
  }
  // Near misses: another case, an extra or missing character, or white space around the word. "
  // exit" fails here but passes as a line in the judge_line test below, because trimming happens
  // there and not in is_stop_word.
  for (const std::string_view word :
       {"Quit", "QUIT", "Exit", "quit!", "qq", ": q", ":quit", "", "Q", "stop ",
        " exit", "quit\n", "sto"}) {
    EXPECT_FALSE(is_stop_word(word)) << word;
  }
}

// Only a number carries digits. These two hold an empty view, so the table test also checks that
// judge_line leaves no digits behind for other kinds.
const line_contents stop_word{line_contents::kind::stop_word, {}};
const line_contents other{line_contents::kind::other, {}};

// The result only views `digits`, so the argument must outlive it; the string literals passed
// below do.
line_contents number(std::string_view digits) {
  return {line_contents::kind::number, digits};
}

TEST(JudgeLine, TrimsTheRawLineBeforeReadingIt) {
  const struct {
    std::string_view raw_line;
    line_contents contents;
  } cases[] = {
      {"42\n", number("42")},
      {"  42  \n", number("42")},
      {"\t+42\t\n", number("42")},
      {"042", number("42")},
      {"7\r\n", number("7")},
      {"0\n", number("0")},
      {"\xC2\xA0"
       "5\xE3\x80\x80\n",
       number("5")},
      {"\xE2\x80\x83"
       "5\xE2\x80\xA9",
       number("5")},
      {"4294967295\n", number("4294967295")},
      // Any length: whether it fits in 32 bits is the prompt's business.
      {"4294967296\n", number("4294967296")},
      {" +00010000000000\r\n", number("10000000000")},
      {"q\n", stop_word},
      {":q\n", stop_word},
      {" quit \n", stop_word},
      {"stop\r\n", stop_word},
      {"exit\t\n", stop_word},
      {"exit", stop_word},
      {"\xC2\x85"
       "quit\xC2\x85",
       stop_word},
      {"\n", other},
      {"", other},
      {"4 2\n", other},
      {"-10000000000\n", other},
      {"Quit\n", other},
      {"\xE2\x80\x8B"
       "5\n",
       other},  // U+200B is not white space
      {"\xEF\xBB\xBF"
       "5\n",
       other},  // nor is U+FEFF
      {"\x1F"
       "5\n",
       other},
      {"\xEF\xBC\x95\n", other},  // full-width 5
      {"5\0\n"sv, other},
      {"5\xFF\n", other},
      {"\xFF"
       "1\n",
       other},
      {"\xC0\xB5\n", other},  // overlong "5"
      {"quit\xED\xA0\x80\n", other},
      {"\xE3\x80 5\n", other},  // truncated U+3000
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(testing::PrintToString(sample.raw_line));
    const line_contents judged = judge_line(sample.raw_line);
    EXPECT_EQ(sample.contents.what, judged.what);
    // Views are compared by content here; the next test checks where they point.
    EXPECT_EQ(sample.contents.digits, judged.digits);
  }
}

TEST(JudgeLine, ReturnsTheDigitsAsAViewIntoTheLine) {
  const std::string line = " 0012345678901234567890 \n";
  const line_contents judged = judge_line(line);
  ASSERT_EQ(line_contents::kind::number, judged.what);
  // The offset 3 skips the space and the two leading zeros. Of the 22 digits in the line, 20 are
  // left.
  EXPECT_EQ(line.data() + 3, judged.digits.data());
  EXPECT_EQ(20U, judged.digits.size());
}

// How a player's line is judged for the number 5: as a number, compared
// with the expected answer one hundred and one.
TEST(JudgeLine, ReadsThePlayersAnswersForFive) {
  // The temporary from binary_text lasts until the end of this full expression, and the result is
  // a number rather than a view, so nothing refers to it afterwards.
  const std::optional<std::uint32_t> expected =
      expected_answer(binary_text(5).view());
  // An assertion rather than an expectation, since *expected is read below and must hold a value.
  ASSERT_EQ(101U, expected);
  for (const std::string_view right :
       {"101\n", "0101\n", "  101 \t\n", "+101\r\n"}) {
    EXPECT_EQ(expected, decimal_value(judge_line(right).digits)) << right;
  }
  // 5 is the question itself, 110 is six in binary, 2 is no binary digit and 1010 is ten. All four
  // are still numbers, so they count as wrong answers and not as lines to complain about.
  for (const std::string_view wrong : {"5\n", "110\n", "2\n", "1010\n"}) {
    const std::optional<std::uint32_t> answer =
        decimal_value(judge_line(wrong).digits);
    ASSERT_TRUE(answer.has_value()) << wrong;
    EXPECT_NE(*expected, *answer) << wrong;
  }
}

TEST(Complain, QuotesTheRawLineOnAPipeAndOnATerminal) {
  // Longer than a piece of the quoting (PIPE_BUF, 4096 bytes) once quoted, so
  // that the complaint leaves in several pieces: each byte of the first
  // takes three, each ESC of the second two, each U+200B of the third eight.
  const std::string long_invalid = "a" + std::string(3000, '\xFF') + "\n";
  std::string long_invalid_quoted = "a";
  for (int i = 0; i < 3000; ++i) {
    long_invalid_quoted += "\xEF\xBF\xBD";
  }
  long_invalid_quoted += "\n";
  const std::string long_escapes = std::string(3000, '\x1B') + "\n";
  std::string long_escapes_quoted;
  for (int i = 0; i < 3000; ++i) {
    long_escapes_quoted += "^[";
  }
  long_escapes_quoted += "\n";
  std::string long_invisible;
  std::string long_invisible_quoted;
  for (int i = 0; i < 1000; ++i) {
    long_invisible += "\xE2\x80\x8B";
    long_invisible_quoted += "<U+200B>";
  }
  const struct {
    std::string_view raw_line;
    std::string_view on_pipe;      // on a pipe or in a file
    std::string_view on_terminal;  // when standard error is a terminal
  } cases[] = {
      {"abc\n", "abc\n", "abc\n"},
      {"\n", "\n", "\n"},
      {"  4 2\t\r\n", "  4 2\t\r\n", "  4 2\t^M\n"},
      {"abc", "abc", "abc"},
      {"abc\r", "abc\r", "abc^M"},
      {"a\0b\n"sv, "a\0b\n"sv, "a^@b\n"},
      {"\xE2\x82\xAC\n", "\xE2\x82\xAC\n", "\xE2\x82\xAC\n"},
      {"5\xFF\n", "5\xEF\xBF\xBD\n", "5\xEF\xBF\xBD\n"},
      {"\xE2\x82\n", "\xEF\xBF\xBD\n", "\xEF\xBF\xBD\n"},
      {"\x1B[A\n", "\x1B[A\n", "^[[A\n"},
      {"\x1B[H\x1B[2J\n", "\x1B[H\x1B[2J\n", "^[[H^[[2J\n"},
      {"\xC2\x9B\x41\xFF\n", "\xC2\x9B\x41\xEF\xBF\xBD\n",
       "^[[A\xEF\xBF\xBD\n"},
      {"\xEF\xBB\xBF"
       "16\n",
       "\xEF\xBB\xBF"
       "16\n",
       "<U+FEFF>16\n"},
      {"1\xE2\x80\x8B"
       "01\xE2\x80\xA8\n",
       "1\xE2\x80\x8B"
       "01\xE2\x80\xA8\n",
       "1<U+200B>01<U+2028>\n"},
      {long_invalid, long_invalid_quoted, long_invalid_quoted},
      {long_escapes, long_escapes, long_escapes_quoted},
      {long_invisible, long_invisible, long_invisible_quoted},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(testing::PrintToString(sample.raw_line.substr(0, 40)));
    for (const bool terminal : {false, true}) {
      // New streams for each round, because what is written to standard error accumulates and is
      // compared whole.
      memory_streams io("");
      // Has to be set before the complaint is written: the flag decides whether control and
      // invisible characters are made visible. Ill-formed bytes become U+FFFD either way.
      io.streams().err_is_terminal = terminal;
      write_not_a_number(io.streams(), sample.raw_line);
      // The quoted line and the complaint follow each other with nothing added between them, even
      // when the line has no line feed, as with "abc".
      EXPECT_EQ(std::string(terminal ? sample.on_terminal : sample.on_pipe) +
                    not_a_number,
                io.err())
          << (terminal ? "on a terminal" : "on a pipe");
    }
  }
}

TEST(AskNumber, ComplainsAboutEachLineUntilOneHoldsANumber) {
  // Four lines are refused before 42. One is empty, and 4294967296 is a number to judge_line but
  // one too large for the 32 bits asked for here.
  memory_streams io("abc\n\n-1\n4294967296\n 42 \n99\n");
  EXPECT_EQ(NumberOrStop{42U}, ask_number(io.streams()));
  EXPECT_EQ("", io.out());
  EXPECT_EQ("abc\n" + not_a_number + "\n" + not_a_number + "-1\n" +
                not_a_number + "4294967296\n" + not_a_number,
            io.err());
  // A second call on the same streams goes on with the next line, so input already read ahead must
  // not be lost between calls.
  EXPECT_EQ(NumberOrStop{99U}, ask_number(io.streams()));
}

TEST(AskNumber, StopsOnAStopWordAndAtTheEndOfInput) {
  // Two inputs end on a stop word and two by running out, one of these after a complaint. The
  // result and the closing text are the same for all.
  for (const std::string_view input : {"quit\n", "x\n exit\t\n", "", "x\n"}) {
    SCOPED_TRACE(testing::PrintToString(input));
    memory_streams io(input);
    EXPECT_EQ(NumberOrStop{stop_signal{}}, ask_number(io.streams()));
    EXPECT_EQ(stopping, io.out());
  }
}

TEST(AskNumber, ReadsALastLineWithoutLineFeed) {
  memory_streams io("x\n5");
  EXPECT_EQ(NumberOrStop{5U}, ask_number(io.streams()));
  // An unfinished last line is judged like any other: it draws its complaint first, and only the
  // next read finds the end of input and stops.
  memory_streams junk("abc");
  EXPECT_EQ(NumberOrStop{stop_signal{}}, ask_number(junk.streams()));
  EXPECT_EQ("abc" + not_a_number, junk.err());
  EXPECT_EQ(stopping, junk.out());
}

TEST(AskNumber, ComplainsWithTheRepairedLineWhenItIsNotUtf8) {
  // The lone \xFF becomes one U+FFFD. \xE2\x82, the start of a three-byte character cut short,
  // also becomes one and not two, as its bytes form a single ill-formed part.
  memory_streams io("5\xFF\n\xE2\x82\n7\n");
  EXPECT_EQ(NumberOrStop{7U}, ask_number(io.streams()));
  EXPECT_EQ("5\xEF\xBF\xBD\n" + not_a_number + "\xEF\xBF\xBD\n" + not_a_number,
            io.err());
}

TEST(AskDigits, ReturnsTheDigitsOfANumberOfAnyLength) {
  memory_streams io(
      "1e9\n 00100000000000000000000 \n4294967296\n4294967295\nstop\n");
  using digits_or_stop = or_stop<std::string_view>;
  // The answer is a view, not a copy, so each one is compared before the next line is asked for.
  EXPECT_EQ(digits_or_stop{"100000000000000000000"sv},
            ask_digits(io.streams()));
  EXPECT_EQ(digits_or_stop{"4294967296"sv}, ask_digits(io.streams()));
  EXPECT_EQ(digits_or_stop{"4294967295"sv}, ask_digits(io.streams()));
  // Only "1e9" was refused. 4294967296, which ask_number complains about, passes here because
  // ask_digits sets no limit on the size.
  EXPECT_EQ("1e9\n" + not_a_number, io.err());
  EXPECT_EQ(digits_or_stop{stop_signal{}}, ask_digits(io.streams()));
  EXPECT_EQ(stopping, io.out());
}

}  // namespace
