// SPDX-License-Identifier: MIT
// Long lines and little memory: a line of any length is judged at about its
// own cost (less than twice its length), memory follows the longest line
// rather than the sum of them, and under any address-space limit the game
// plays or says that memory ran out.
#include <gtest/gtest.h>

#include <csignal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "game_texts.h"
#include "same_text.h"
#include "session_checks.h"
#include "skip_unless.h"

namespace {

TEST(Memory, JudgesLinesOfAnyLength) {
  // NOLINTNEXTLINE(bugprone-string-constructor): 64 MiB on purpose
  const std::string long_line(64U << 20U, 'x');
  const child_outcome junk = run_velmora("1\n" + long_line + "\nq\n");
  EXPECT_EQ(0, junk.exit_status);
  EXPECT_EQ(stopped_at_the_first_question, junk.out);
  EXPECT_TRUE(same_text(long_line + "\n" + not_a_number, junk.err));

  // Ten million zeros and a 5: the limit is 5.
  // NOLINTNEXTLINE(bugprone-string-constructor): long on purpose
  const std::string zeros(10'000'000, '0');
  const child_outcome limit = run_velmora(zeros + "5\nq\n");
  EXPECT_EQ(0, limit.exit_status);
  const std::vector<std::uint32_t> numbers = asked_numbers(limit.out);
  ASSERT_EQ(1U, numbers.size());
  EXPECT_LT(numbers[0], 5U);
  EXPECT_EQ("", limit.err);
}

TEST(Memory, FailsWhenALineDoesNotFitInMemory) {
  SKIP_UNLESS(test_need::own_address_space);
  // NOLINTNEXTLINE(bugprone-string-constructor): larger than the limit
  const std::string line(std::size_t{128} << 20U, 'x');
  const child_outcome outcome =
      run_velmora("1\n" + line + "\nq\n",
                  {.address_space_limit = std::size_t{64} << 20U}, hang_limit);
  EXPECT_EQ(welcome + zero_question, outcome.out);
  expect_failure(outcome, "velmora: out of memory\n");
}

TEST(Memory, JudgesALongLineInLittleMoreThanTwiceItsLength) {
  // The buffer doubles as a line grows, so that a line takes less than
  // twice its length. A 60 MiB line fits in a buffer of 64 MiB; one that
  // grew threefold would need 144 MiB, past the limit.
  SKIP_UNLESS(test_need::own_address_space);
  constexpr std::size_t length = std::size_t{60} << 20U;
  // NOLINTNEXTLINE(bugprone-string-constructor): 60 MiB on purpose
  const std::string line(length, 'x');
  const child_outcome outcome = run_velmora(
      "1\n" + line + "\nq\n",
      {.address_space_limit = (2 * length) + (std::size_t{8} << 20U)},
      hang_limit);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(stopped_at_the_first_question, outcome.out);
  EXPECT_TRUE(same_text(line + "\n" + not_a_number, outcome.err));
}

TEST(Memory, KeepsOnlyTheLongestLineInMemory) {
  // A hundred lines of 1 MiB under a 64 MiB limit: a reader that kept every
  // line it read would run out after a third of them.
  SKIP_UNLESS(test_need::own_address_space);
  // NOLINTNEXTLINE(bugprone-string-constructor): 1 MiB on purpose
  const std::string line(std::size_t{1} << 20U, 'x');
  const std::string err = repeated(line + "\n" + not_a_number, 100);
  const child_outcome outcome =
      run_velmora("1\n" + repeated(line + "\n", 100) + "q\n",
                  {.address_space_limit = std::size_t{64} << 20U}, hang_limit);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(stopped_at_the_first_question, outcome.out);
  EXPECT_TRUE(same_text(err, outcome.err));
}

TEST(Memory, PlaysOrSaysSoUnderEveryAddressSpaceLimit) {
  // Below some limit the dynamic loader cannot even start the game, which
  // is not the game's business. From there up, in steps of a page, the game
  // either plays or says that memory ran out, and always ends by itself.
  SKIP_UNLESS(test_need::own_address_space, test_need::no_coverage_build);
  const std::string& played = one_turn_output;
  const auto play_within = [](std::size_t limit) {
    return run_velmora(one_turn_input, {.address_space_limit = limit},
                       hang_limit);
  };
  // The dynamic loader ends with status 127 when it cannot start the game;
  // with less still, the kernel ends the new process with SIGSEGV before it
  // runs at all.
  const auto started = [](const child_outcome& outcome) {
    const bool killed_at_exec =
        outcome.signal == SIGSEGV && outcome.out.empty() && outcome.err.empty();
    return outcome.exit_status != 127 && !killed_at_exec;
  };
  constexpr std::size_t page = 4096;
  std::size_t too_small = 64 * page;
  const std::size_t plays_for_sure = std::size_t{256} << 20U;
  std::size_t enough = plays_for_sure;
  ASSERT_FALSE(started(play_within(too_small)));
  ASSERT_EQ(played, play_within(enough).out);
  while (enough - too_small > page) {
    const std::size_t middle = (too_small + enough) / 2 / page * page;
    if (started(play_within(middle))) {
      enough = middle;
    } else {
      too_small = middle;
    }
  }
  // The game played within plays_for_sure above, so 32 plays in a row come
  // by the 32nd page beyond it, if the game plays as often as it should.
  const std::size_t last = plays_for_sure + (32 * page);
  int plays_in_a_row = 0;
  int out_of_memory = 0;
  for (std::size_t limit = enough; plays_in_a_row < 32 && limit < last;
       limit += page) {
    SCOPED_TRACE(testing::Message() << limit / 1024 << " KiB");
    const child_outcome outcome = play_within(limit);
    ASSERT_FALSE(outcome.timed_out);
    ASSERT_EQ(0, outcome.signal);
    if (outcome.exit_status == 0) {
      ASSERT_EQ(played, outcome.out);
      ASSERT_EQ("", outcome.err);
      ++plays_in_a_row;
      continue;
    }
    ASSERT_EQ(1, outcome.exit_status);
    ASSERT_EQ("velmora: out of memory\n", outcome.err);
    ASSERT_TRUE(played.starts_with(outcome.out));
    ASSERT_EQ(0, plays_in_a_row) << "plays, then runs out with more memory";
    ++out_of_memory;
  }
  ASSERT_EQ(32, plays_in_a_row)
      << "no 32 plays in a row below " << last / 1024 << " KiB";
  std::printf(
      "the game starts from %zu KiB, says it is out of memory %d "
      "times, then plays\n",
      enough / 1024, out_of_memory);
}

TEST(Memory, ComplainsOnceAboutEachOfManyJunkLines) {
  constexpr int junk_lines = 100'000;
  std::string input = "1\n";
  std::string err;
  for (int i = 0; i < junk_lines; ++i) {
    const std::string line = "junk " + std::to_string(i) + "\n";
    input += line;
    err += line + not_a_number;
  }
  const child_outcome outcome = run_velmora(input + "0\nq\n");
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(one_turn_output, outcome.out);
  EXPECT_TRUE(same_text(err, outcome.err));
}

}  // namespace
