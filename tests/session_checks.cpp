// SPDX-License-Identifier: MIT
#include "session_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "game_texts.h"
#include "same_text.h"

// Sessions are played by running the game as a child process and comparing its two output streams
// and exit status with what was worked out beforehand. many_lines builds input and expected output
// side by side, for expect_session to play. The remaining checks take the outcome of a run, or
// start two runs themselves and compare the questions that asked_numbers finds in them.
void expect_session(const session_case& sample) {
  SCOPED_TRACE(std::string(sample.name));
  const child_outcome outcome = run_velmora(sample.input);
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_TRUE(same_text(sample.out, outcome.out)) << "standard output";
  EXPECT_TRUE(same_text(sample.err, outcome.err)) << "standard error";
  EXPECT_EQ(0, outcome.exit_status);
}

std::string repeated(std::string_view text, int times) {
  std::string all;
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // size.
  all.reserve(text.size() * static_cast<std::size_t>(std::max(times, 0)));
  for (int time = 0; time < times; ++time) {
    all += text;
  }
  return all;
}

session_case many_lines(int junk_lines, int answers) {
  session_case game{"", "1\n", welcome + zero_question, ""};
  const std::string junk = "junk line " + std::string(100, 'j') + "\n";
  // With 3 junk lines and 1 answer the input runs junk, 0, junk, junk. Each answer brings the next
  // question, so one is always open when the stop word comes.
  for (int line = 0; line < std::max(junk_lines, answers); ++line) {
    if (line < junk_lines) {
      game.input += junk;
      game.err += junk + not_a_number;
    }
    if (line < answers) {
      game.input += "0\n";
      game.out += zero_right + zero_question;
    }
  }
  game.input += "q\n";
  game.out += stopping;
  return game;
}

std::vector<std::uint32_t> asked_numbers(std::string_view out) {
  std::vector<std::uint32_t> numbers;
  // Each question follows a line feed; the welcome's "Type" does not.
  constexpr std::string_view question = "\nType ";
  for (std::size_t at = out.find(question); at != std::string_view::npos;
       at = out.find(question, at + 1)) {
    // Stays 0 if no digits follow; from_chars stops at the first character that is not a digit.
    std::uint32_t n = 0;
    const char* first = out.data() + at + question.size();
    std::from_chars(first, out.data() + out.size(), n);
    numbers.push_back(n);
  }
  return numbers;
}

void expect_ended(const child_outcome& outcome, int exit_status,
                  std::string_view err) {
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(0, outcome.signal);
  EXPECT_EQ(exit_status, outcome.exit_status);
  EXPECT_EQ(err, outcome.err);
}

void expect_failure(const child_outcome& outcome, std::string_view err) {
  expect_ended(outcome, 1, err);
}

void expect_other_numbers_on_each_run(const child_plan& plan) {
  // Twenty numbers below 2^32 drawn alike in two runs would mean a seed
  // that does not change; by chance it happens once in 2^640 runs.
  const std::string input = "4294967295\n" + repeated("0\n", 20) + "q\n";
  const child_outcome first = run_velmora(input, plan, hang_limit);
  const child_outcome second = run_velmora(input, plan, hang_limit);
  EXPECT_EQ(0, first.exit_status);
  EXPECT_EQ(0, second.exit_status);
  // One question follows the limit and one each of the twenty answers, right or wrong.
  EXPECT_EQ(21U, asked_numbers(first.out).size()) << first.out;
  EXPECT_NE(asked_numbers(first.out), asked_numbers(second.out));
}
