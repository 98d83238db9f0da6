// SPDX-License-Identifier: MIT
// The unit tests of game_loop: the numbers drawn, each thread's engine, the
// messages, and whole games played on streams in memory.
#include "game_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game_texts.h"
#include "memory_streams.h"

namespace {

// Pearson's chi-squared statistic of `counts` against equal expected counts.
double chi_squared(const std::vector<std::uint64_t>& counts, double draws) {
  const double expected = draws / static_cast<double>(counts.size());
  double statistic = 0;
  for (const std::uint64_t count : counts) {
    const double deviation = static_cast<double>(count) - expected;
    statistic += deviation * deviation / expected;
  }
  return statistic;
}

// With a fixed seed every figure here is the same on every run; the
// thresholds are the chi-squared critical values at p = 0.001, so an unbiased
// draw is far inside them and a biased one far outside.
TEST(DrawBelow, DrawsEveryValueBelowTheLimitEquallyOften) {
  const struct {
    std::uint32_t limit;
    double critical_value;  // for limit - 1 degrees of freedom
  } cases[] = {{1, 0.0}, {2, 10.83}, {5, 18.47}};
  random_engine engine(20261222);
  constexpr int draws = 200'000;
  for (const auto& sample : cases) {
    std::vector<std::uint64_t> counts(sample.limit);
    for (int i = 0; i < draws; ++i) {
      const std::uint32_t n = draw_below(sample.limit, engine);
      ASSERT_LT(n, sample.limit);
      ++counts[n];
    }
    EXPECT_LE(chi_squared(counts, draws), sample.critical_value)
        << "limit " << sample.limit;
  }
}

TEST(DrawBelow, ShowsNoModuloBiasAboveTwoToThe31) {
  // A draw of raw 32-bit values modulo this limit would give the lowest third
  // of the range twice the share of each other third.
  constexpr std::uint32_t limit = 3U << 30U;
  constexpr std::uint32_t third = 1U << 30U;
  random_engine engine(20261222);
  constexpr int draws = 300'000;
  std::vector<std::uint64_t> thirds(3);
  std::uint32_t highest = 0;
  for (int i = 0; i < draws; ++i) {
    const std::uint32_t n = draw_below(limit, engine);
    ASSERT_LT(n, limit);
    highest = std::max(highest, n);
    ++thirds[n / third];
  }
  EXPECT_LE(chi_squared(thirds, draws), 13.82);  // 2 degrees of freedom
  EXPECT_GT(highest, limit - (limit / 1000));
}

TEST(ThreadEngine, IsOnePerThreadAndKeptByIt) {
  if (std::string_view(VELMORA_TEST_EMULATOR).starts_with("qemu-i386")) {
    GTEST_SKIP() << "qemu-i386 hangs when a program starts a thread";
  }
  const random_engine* const first = &thread_engine();
  EXPECT_EQ(first, &thread_engine());
  const random_engine* other = nullptr;
  std::thread([&other] { other = &thread_engine(); }).join();
  EXPECT_NE(first, other);
}

TEST(Messages, AreWrittenInDecimalWithTheBinaryForm) {
  EXPECT_EQ("Type 12 in binary\n", question_for(12).view());
  EXPECT_EQ("Type 4294967295 in binary\n", question_for(4294967295U).view());
  EXPECT_EQ("That's correct! 5 in binary is 101!\n",
            verdict_for(true, 5, "101").view());
  EXPECT_EQ("Nope! 12 in binary is 1100!\n",
            verdict_for(false, 12, "1100").view());
  // The longest of them all.
  const auto longest = verdict_for(true, 4294967295U, binary_of(4294967295U));
  EXPECT_EQ(
      "That's correct! 4294967295 in binary is " + std::string(32, '1') + "!\n",
      longest.view());
}

// The first `count` numbers that a game with an engine seeded with `seed`
// draws below `limit`.
std::vector<std::uint32_t> upcoming_draws(std::uint32_t seed,
                                          std::uint32_t limit, int count) {
  random_engine engine(seed);
  std::vector<std::uint32_t> numbers;
  numbers.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    numbers.push_back(draw_below(limit, engine));
  }
  return numbers;
}

// What a game writes when its first answer is right, its second wrong, and
// the player stops at its third question.
std::string right_wrong_stop(const std::vector<std::uint32_t>& numbers) {
  return welcome + question_about(numbers[0]) +
         verdict_about(true, numbers[0]) + question_about(numbers[1]) +
         verdict_about(false, numbers[1]) + question_about(numbers[2]) +
         stopping;
}

TEST(PlayGame, PlaysTurnsUntilAStopWord) {
  const std::vector<std::uint32_t> numbers = upcoming_draws(7, 16, 3);
  const std::string input = "16\n" + binary_of(numbers[0]) + "\n" + "abc\n" +
                            std::to_string(numbers[1]) + "2\n" + " quit \n";
  memory_streams io(input);
  random_engine engine(7);
  play_game(io.streams(), engine);
  EXPECT_EQ(right_wrong_stop(numbers), io.out());
  EXPECT_EQ("abc\n" + not_a_number, io.err());
}

TEST(PlayGame, AsksForTheLimitAgainWhenItIsZero) {
  memory_streams io("0\n00\n1\n+0\n");
  random_engine engine(1);
  play_game(io.streams(), engine);
  EXPECT_EQ(welcome + zero_question + zero_right + zero_question + stopping,
            io.out());
  EXPECT_EQ(limit_too_low + limit_too_low, io.err());
}

TEST(PlayGame, StopsAtTheLimitPromptWithoutAQuestion) {
  const struct {
    std::string_view input;
    std::string err;
  } cases[] = {
      {"q\n", ""},
      {"", ""},
      {"x\n", "x\n" + not_a_number},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(testing::PrintToString(sample.input));
    memory_streams io(sample.input);
    random_engine engine(1);
    play_game(io.streams(), engine);
    EXPECT_EQ(welcome + stopping, io.out());
    EXPECT_EQ(sample.err, io.err());
  }
}

TEST(PlayGame, JudgesNumbersFrom1024OnByTheirDigits) {
  constexpr std::uint32_t limit = 4294967295U;
  const std::vector<std::uint32_t> numbers = upcoming_draws(3, limit, 3);
  ASSERT_GE(numbers[0], 1024U);
  ASSERT_GE(numbers[1], 1024U);
  const std::string input = std::to_string(limit) + "\n" + " +000" +
                            binary_of(numbers[0]) + "\r\n" +
                            binary_of(numbers[1]) + "1\n" + "exit\n";
  memory_streams io(input);
  random_engine engine(3);
  play_game(io.streams(), engine);
  EXPECT_EQ(right_wrong_stop(numbers), io.out());
  EXPECT_EQ("", io.err());
}

// The seeds that seed_drawing_first tries: for a limit of up to 1025, the
// chance that none of them draws a given number first is below 10^-40.
constexpr std::uint32_t seeds_tried = 100'000;

// A seed from 1 to seeds_tried whose engine draws `n` first below `limit`;
// nullopt when there is none.
std::optional<std::uint32_t> seed_drawing_first(std::uint32_t n,
                                                std::uint32_t limit) {
  for (std::uint32_t seed = 1; seed <= seeds_tried; ++seed) {
    random_engine engine(seed);
    if (draw_below(limit, engine) == n) {
      return seed;
    }
  }
  return std::nullopt;
}

TEST(PlayGame, TakesAnswersAbove4294967295OnlyFrom1024On) {
  // Up to 1023 the answer is a 32-bit number, so 4294967296 is not a number
  // there; from 1024 on it is an answer of any length, and a wrong one.
  for (const std::uint32_t n : {511U, 512U, 1023U, 1024U}) {
    SCOPED_TRACE(n);
    const std::uint32_t limit = n + 1;
    const std::optional<std::uint32_t> seed = seed_drawing_first(n, limit);
    ASSERT_TRUE(seed) << "no seed from 1 to " << seeds_tried << " draws " << n
                      << " first below " << limit;
    const std::vector<std::uint32_t> numbers = upcoming_draws(*seed, limit, 2);
    const bool within_32_bits = n < 1024;
    memory_streams io(std::to_string(limit) + "\n4294967296\n" +
                      (within_32_bits ? binary_of(n) + "\n" : "") + "q\n");
    random_engine engine(*seed);
    play_game(io.streams(), engine);
    std::string expected = welcome;
    expected += question_about(n);
    expected += verdict_about(within_32_bits, n);
    expected += question_about(numbers[1]);
    expected += stopping;
    EXPECT_EQ(expected, io.out());
    if (within_32_bits) {
      EXPECT_EQ("4294967296\n" + not_a_number, io.err());
    } else {
      EXPECT_EQ("", io.err());
    }
  }
}

TEST(PlayGame, StartsAMessageOnAScreenLineOfItsOwnAfterALineEndedByCtrlD) {
  // A line that the player ends without a line feed at a terminal leaves
  // the cursor after its echo: the next message written to a terminal
  // starts with a line feed, once. At limit 1 every number asked is 0.
  const std::string asked = welcome + zero_question;
  const std::string& right = zero_right;
  const struct {
    std::string_view name;
    std::string_view input;
    bool in_is_terminal;
    bool out_is_terminal;
    bool err_is_terminal;
    std::string out;
    std::string err;
  } cases[] = {
      {"a complaint", "abc", true, true, true, welcome + stopping,
       "\nabc" + not_a_number},
      {"a complaint to a file, then the stop", "abc", true, true, false,
       welcome + "\n" + stopping, "abc" + not_a_number},
      {"a verdict", "1\n0", true, true, true,
       asked + "\n" + right + zero_question + stopping, ""},
      {"a question after the limit", "1", true, true, true,
       welcome + "\n" + zero_question + stopping, ""},
      {"the stop", "1\nq", true, true, true, asked + "\n" + stopping, ""},
      {"a line ended by Enter", "1\nabc\nq\n", true, true, true,
       asked + stopping, "abc\n" + not_a_number},
      {"input from a pipe", "1\nabc", false, true, true, asked + stopping,
       "abc" + not_a_number},
      {"output and error to files", "1\nabc", true, false, false,
       asked + stopping, "abc" + not_a_number},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    memory_streams io(sample.input);
    io.streams().in_is_terminal = sample.in_is_terminal;
    io.streams().out_is_terminal = sample.out_is_terminal;
    io.streams().err_is_terminal = sample.err_is_terminal;
    random_engine engine(1);
    play_game(io.streams(), engine);
    EXPECT_EQ(sample.out, io.out());
    EXPECT_EQ(sample.err, io.err());
  }
}

}  // namespace
