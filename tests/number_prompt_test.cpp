// SPDX-License-Identifier: MIT
#include "number_prompt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "stream_fixture.h"

namespace {

using namespace std::string_view_literals;

struct number_case {
  std::string_view text;
  std::optional<std::uint32_t> value;
};

TEST(ReadNumber, FollowsTheDecimalRules) {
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
    EXPECT_EQ(sample.value, read_number(sample.text));
  }
}

TEST(ReadDigits, AcceptsAnyLengthAndDropsLeadingZeros) {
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
    SCOPED_TRACE(testing::PrintToString(sample.text.substr(0, 40)));
    EXPECT_EQ(sample.digits, read_digits(sample.text));
  }
}

TEST(StopWords, MatchExactlyAndCaseSensitively) {
  for (const std::string_view word : {"quit", ":q", "q", "stop", "exit"}) {
    EXPECT_TRUE(is_stop_word(word)) << word;
  }
  for (const std::string_view word :
       {"Quit", "QUIT", "Exit", "quit!", "qq", ": q", ":quit", "", "Q", "stop ",
        " exit", "quit\n", "sto"}) {
    EXPECT_FALSE(is_stop_word(word)) << word;
  }
}

TEST(JudgeNumberLine, TrimsTheRawLineBeforeReadingIt) {
  const struct {
    std::string_view raw_line;
    line_verdict<std::uint32_t> verdict;
  } cases[] = {
      {"42\n", 42U},
      {"  42  \n", 42U},
      {"\t+42\t\n", 42U},
      {"042", 42U},
      {"7\r\n", 7U},
      {"\xC2\xA0"
       "5\xE3\x80\x80\n",
       5U},
      {"\xE2\x80\x83"
       "5\xE2\x80\xA9",
       5U},
      {"4294967295\n", 4294967295U},
      {"q\n", stop_signal{}},
      {":q\n", stop_signal{}},
      {" quit \n", stop_signal{}},
      {"stop\r\n", stop_signal{}},
      {"exit\t\n", stop_signal{}},
      {"exit", stop_signal{}},
      {"\xC2\x85"
       "quit\xC2\x85",
       stop_signal{}},
      {"\n", not_a_number{}},
      {"", not_a_number{}},
      {"4294967296\n", not_a_number{}},
      {"4 2\n", not_a_number{}},
      {"Quit\n", not_a_number{}},
      {"\xE2\x80\x8B"
       "5\n",
       not_a_number{}},  // U+200B is not white space
      {"\xEF\xBB\xBF"
       "5\n",
       not_a_number{}},  // nor is U+FEFF
      {"\x1F"
       "5\n",
       not_a_number{}},
      {"\xEF\xBC\x95\n", not_a_number{}},  // full-width 5
      {"5\0\n"sv, not_a_number{}},
      {"5\xFF\n", not_a_number{}},
      {"\xC0\xB5\n", not_a_number{}},  // overlong "5"
      {"quit\xED\xA0\x80\n", not_a_number{}},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(testing::PrintToString(sample.raw_line));
    EXPECT_EQ(sample.verdict, judge_number_line(sample.raw_line));
  }
}

TEST(JudgeDigitsLine, ReadsNumbersOfAnyLengthByTheSameRules) {
  const struct {
    std::string_view raw_line;
    line_verdict<std::string_view> verdict;
  } cases[] = {
      {"10000000000\n", "10000000000"sv},
      {" +00010000000000\r\n", "10000000000"sv},
      {"0\n", "0"sv},
      {"exit\n", stop_signal{}},
      {"-10000000000\n", not_a_number{}},
      {"1 0\n", not_a_number{}},
      {"\xFF"
       "1\n",
       not_a_number{}},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(testing::PrintToString(sample.raw_line));
    EXPECT_EQ(sample.verdict, judge_digits_line(sample.raw_line));
  }
  // Where the value fits in 32 bits, both readings agree.
  for (const std::string_view line : {"0\n", "+0042 \n", "4294967295\n"}) {
    const auto number = judge_number_line(line);
    const auto digits = judge_digits_line(line);
    ASSERT_TRUE(std::holds_alternative<std::uint32_t>(number));
    EXPECT_EQ(std::to_string(std::get<std::uint32_t>(number)),
              std::get<std::string_view>(digits));
  }
}

TEST(ComplaintFor, QuotesTheRawLineAndRepairsOnlyBrokenUtf8) {
  const struct {
    std::string_view raw_line;
    std::string_view complaint;
  } cases[] = {
      {"abc\n", "abc\n is not a number!\n"},
      {"\n", "\n is not a number!\n"},
      {"  4 2\t\r\n", "  4 2\t\r\n is not a number!\n"},
      {"abc", "abc is not a number!\n"},
      {"a\0b\n"sv, "a\0b\n is not a number!\n"sv},
      {"\xE2\x82\xAC\n", "\xE2\x82\xAC\n is not a number!\n"},
      {"5\xFF\n", "5\xEF\xBF\xBD\n is not a number!\n"},
      {"\xE2\x82\n", "\xEF\xBF\xBD\n is not a number!\n"},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(testing::PrintToString(sample.raw_line));
    EXPECT_EQ(sample.complaint, complaint_for(sample.raw_line));
  }
}

TEST(AskNumber, ComplainsAboutEachLineUntilOneHoldsANumber) {
  stream_fixture io("abc\n\n-1\n 42 \n99\n");
  EXPECT_EQ(NumberOrStop{42U}, ask_number(io.streams()));
  EXPECT_EQ("", io.out());
  EXPECT_EQ(
      "abc\n is not a number!\n\n is not a number!\n-1\n is not a number!\n",
      io.err());
  EXPECT_EQ(NumberOrStop{99U}, ask_number(io.streams()));
}

TEST(AskNumber, StopsOnAStopWordAndAtTheEndOfInput) {
  for (const std::string_view input : {"quit\n", "x\n exit\t\n", "", "x\n"}) {
    SCOPED_TRACE(testing::PrintToString(input));
    stream_fixture io(input);
    EXPECT_EQ(NumberOrStop{stop_signal{}}, ask_number(io.streams()));
    EXPECT_EQ("Stopping...\n", io.out());
  }
}

TEST(AskNumber, ReadsALastLineWithoutLineFeed) {
  stream_fixture io("x\n5");
  EXPECT_EQ(NumberOrStop{5U}, ask_number(io.streams()));
  stream_fixture junk("abc");
  EXPECT_EQ(NumberOrStop{stop_signal{}}, ask_number(junk.streams()));
  EXPECT_EQ("abc is not a number!\n", junk.err());
  EXPECT_EQ("Stopping...\n", junk.out());
}

TEST(AskDigits, ReturnsTheDigitsWithoutLeadingZeros) {
  stream_fixture io("1e9\n 00100000000000000000000 \nstop\n");
  EXPECT_EQ(DigitsOrStop{"100000000000000000000"}, ask_digits(io.streams()));
  EXPECT_EQ("1e9\n is not a number!\n", io.err());
  EXPECT_EQ(DigitsOrStop{stop_signal{}}, ask_digits(io.streams()));
}

}  // namespace
