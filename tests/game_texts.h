// SPDX-License-Identifier: MIT
// The game's texts as its tests expect them, written out apart from the
// game's own code: the messages, the stop words, and the question and
// verdict about a number. The terminal's form of a text is on_screen's
// (terminal_screen.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "binary_model.h"

inline const std::string welcome =
    "Welcome to velmora! Type \"quit\" anytime to stop playing.\n"
    "Provide an upward limit for generated numbers:\n";
inline const std::string zero_question = "Type 0 in binary\n";
inline const std::string zero_right = "That's correct! 0 in binary is 0!\n";
inline const std::string zero_wrong = "Nope! 0 in binary is 0!\n";
inline const std::string stopping = "Stopping...\n";
inline const std::string limit_too_low =
    "The upward limit must be at least 1!\n";
// What follows the quoted line in a complaint.
inline const std::string not_a_number = " is not a number!\n";
// U+FFFD, which a complaint writes for each maximal ill-formed subpart.
inline const std::string replacement_character = "\xEF\xBF\xBD";

// The question about `n`: "Type 12 in binary\n".
inline std::string question_about(std::uint32_t n) {
  return "Type " + std::to_string(n) + " in binary\n";
}

// The verdict on an answer to the question about `n`, right or wrong.
inline std::string verdict_about(bool right, std::uint32_t n) {
  return (right ? "That's correct! " : "Nope! ") + std::to_string(n) +
         " in binary is " + binary_of(n) + "!\n";
}

// The shortest whole game: an upward limit of 1, a right answer, a stop.
inline const std::string one_turn_input = "1\n0\nq\n";
inline const std::string one_turn_output =
    welcome + zero_question + zero_right + zero_question + stopping;
// What a game at an upward limit of 1 writes when it stops at its first
// question.
inline const std::string stopped_at_the_first_question =
    welcome + zero_question + stopping;

// The stop words, each a whole line once trimmed, letter case counting.
inline constexpr std::array<std::string_view, 5> stop_word_texts = {
    "quit", ":q", "q", "stop", "exit"};
