// SPDX-License-Identifier: MIT
// A game driven over pipes that reads each message before it answers, as a
// player at a slow keyboard or a script that waits for its prompt would.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "child_process.h"

class interactive_game {
 public:
  interactive_game() : child_(start_velmora({})) {}
  ~interactive_game();
  interactive_game(const interactive_game&) = delete;
  interactive_game& operator=(const interactive_game&) = delete;

  // The next line of standard output, line feed included; "" when no whole
  // line comes by the deadline.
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
  std::chrono::steady_clock::time_point deadline_ =
      std::chrono::steady_clock::now() + hang_limit;
};
