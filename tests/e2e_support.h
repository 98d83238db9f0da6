// SPDX-License-Identifier: MIT
// What the end-to-end tests share: the game's own texts, sessions checked
// byte for byte, a game played interactively over pipes, and the check of a
// game that ends on a fault.
#pragma once

#include <chrono>
#include <cstdint>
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

// Faults from outside end the game by themselves; this deadline only guards
// against a game that hangs or spins, and measures nothing.
inline constexpr std::chrono::seconds fault_deadline(60);

// Checks that the game ended by itself on a fault: in time, not by a
// signal, with status 1 and `err` on standard error.
void expect_failure(const child_outcome& outcome, std::string_view err);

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
  // Writes `text` to the game's standard input at once.
  void send(std::string_view text) const;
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
  clock_type::time_point deadline_ =
      clock_type::now() + std::chrono::seconds(60);
};

// An empty file of the test's own, removed when the test ends.
class temporary_file {
 public:
  temporary_file();
  ~temporary_file();
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;

  const std::string& path() const { return path_; }
  std::string contents() const;

 private:
  std::string path_;
};
