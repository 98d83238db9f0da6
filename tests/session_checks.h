// SPDX-License-Identifier: MIT
// Whole games on pipes as the end-to-end tests check them: the inputs that
// make them, what the game writes for them byte for byte, and how it ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"

// `text`, `times` times over.
std::string repeated(std::string_view text, int times);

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
