// SPDX-License-Identifier: MIT
// What the end-to-end tests share: the game's own texts, sessions checked
// byte for byte, a game played interactively over pipes, the check of a game
// that ends by itself, and the skip of a test that cannot run here.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binary_model.h"
#include "child_process.h"

using clock_type = std::chrono::steady_clock;

inline const std::string welcome =
    "Welcome to velmora! Type \"quit\" anytime to stop playing.\n"
    "Provide an upward limit for generated numbers:\n";
inline const std::string zero_question = "Type 0 in binary\n";
inline const std::string zero_right = "That's correct! 0 in binary is 0!\n";
inline const std::string zero_wrong = "Nope! 0 in binary is 0!\n";
inline const std::string stopping = "Stopping...\n";
inline const std::string limit_too_low =
    "The upward limit must be at least 1!\n";
inline const std::string not_a_number = " is not a number!\n";
// U+FFFD, which a complaint writes for each maximal ill-formed subpart.
inline const std::string replacement_character = "\xEF\xBF\xBD";

// The shortest whole game: an upward limit of 1, a right answer, a stop.
inline const std::string one_turn_input = "1\n0\nq\n";
inline const std::string one_turn_output =
    welcome + zero_question + zero_right + zero_question + stopping;
// What a game at an upward limit of 1 writes when it stops at its first
// question.
inline const std::string stopped_at_the_first_question =
    welcome + zero_question + stopping;

// `text`, `times` times over.
std::string repeated(std::string_view text, int times);

// Skips the test that it stands in, with the reason, when the machine or
// the build lacks any of the test_need values given. A macro, since
// GTEST_SKIP returns only from the function it is written in.
#define SKIP_UNLESS(...)                           \
  do {                                             \
    if (const std::optional<std::string> why_not = \
            cannot_run({__VA_ARGS__})) {           \
      GTEST_SKIP() << *why_not;                    \
    }                                              \
  } while (false)

// A whole session: with an upward limit of 1 every question is about 0, so
// what the game writes is known byte for byte.
struct session_case {
  std::string_view name;
  std::string input;
  std::string out;
  std::string err;
};

// Runs the game on the session's input and checks both streams and status 0.
void expect_session(const session_case& sample);

// A game at limit 1 whose input holds `junk_lines` lines that draw a
// complaint and `answers` right answers, one junk line before each answer
// as long as both last, then the rest, then a stop word.
session_case many_lines(int junk_lines, int answers);

// The numbers asked in a session's standard output.
std::vector<std::uint32_t> asked_numbers(std::string_view out);

// Checks that the game ended by itself: in time, not by a signal, with
// `exit_status` and `err` on standard error.
void expect_ended(const child_outcome& outcome, int exit_status,
                  std::string_view err);

// Checks that the game ended by itself on a fault: as expect_ended, with
// status 1.
void expect_failure(const child_outcome& outcome, std::string_view err);

// Plays two games as `plan` says, each of twenty turns below 2^32, and
// checks that they ask other numbers: a seed that did not change from one
// run to the next would ask the same.
void expect_other_numbers_on_each_run(const child_plan& plan);

// A line of input and the complaint about it.
struct junk_line {
  std::string line;
  std::string complaint;
};

// A line whose complaint is `complaint_size` bytes: `head`, quoted in the
// complaint as `quoted_head`, then as many x as it takes, then a character
// of four bytes, U+1F600, which ends its text, before its line feed.
junk_line line_of_complaint_size(std::size_t complaint_size,
                                 std::string_view head = "",
                                 std::string_view quoted_head = "");

// How a message of `size` bytes leaves: in one write, or in pieces, one or
// more, the last of which carries its last `suffix` bytes whole.
struct expected_writes {
  std::size_t size;
  bool in_one_write;
  std::size_t suffix = 0;
};

// Checks that `writes`, the sizes of a stream's writes in order, make the
// messages of `messages`, each in one write or in pieces as it says.
void expect_writes(std::span<const std::size_t> writes,
                   std::span<const expected_writes> messages);

// The words that run the game under strace with `options`, strace's own
// output going to `output`.
std::vector<std::string> under_strace(std::vector<std::string> options,
                                      const std::string& output = "/dev/null");

// A game driven over pipes that reads each message before it answers.
class interactive_game {
 public:
  interactive_game() : child_(start_velmora({})) {}
  ~interactive_game();
  interactive_game(const interactive_game&) = delete;
  interactive_game& operator=(const interactive_game&) = delete;

  // The next line of standard output, line feed included; "" on a timeout.
  std::string next_line();
  // Writes `text` to the game's standard input at once. Fails the test, and
  // returns false, when the game does not take it whole.
  bool send(std::string_view text) const;
  // Reads a question and returns its number.
  std::uint32_t question();
  // Reads the next question, answers it with `lines`, which end in a stop
  // word, and checks that the game stops with `err` on standard error.
  void stop_at_next_question(std::string_view lines, std::string_view err);

  child_process& child() { return child_; }
  child_outcome wait_for_end() { return finish(child_, "", deadline_); }

 private:
  child_process child_;
  std::string pending_;
  clock_type::time_point deadline_ = clock_type::now() + hang_limit;
};

// An empty file of the test's own, removed when the test ends.
class temporary_file {
 public:
  // Throws std::system_error when the file cannot be made: the test stops
  // there, failed with the reason, as GoogleTest takes an exception.
  temporary_file();
  ~temporary_file();
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;

  const std::string& path() const { return path_; }
  std::string contents() const;

 private:
  std::string path_;
};
