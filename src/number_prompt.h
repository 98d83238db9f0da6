// SPDX-License-Identifier: MIT
// The number prompt: reads the player's lines until one holds a number or a
// stop word. Judging a line is a pure function of its bytes; asking adds the
// reading and writing around it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "player_streams.h"

// The player asked to stop: an ordinary result, not an error.
struct stop_signal {
  friend bool operator==(stop_signal, stop_signal) = default;
};

// A line that holds neither a number nor a stop word.
struct not_a_number {
  friend bool operator==(not_a_number, not_a_number) = default;
};

using NumberOrStop = std::variant<std::uint32_t, stop_signal>;
using DigitsOrStop = std::variant<std::string, stop_signal>;

// Exact and case-sensitive, tried in this order.
inline constexpr std::array<std::string_view, 5> stop_words{"quit", ":q", "q",
                                                            "stop", "exit"};

inline constexpr std::string_view stopping_message = "Stopping...\n";
inline constexpr std::string_view complaint_suffix = " is not a number!\n";

// Reads `text` as a decimal number of any length: one optional leading "+",
// then one or more ASCII digits and nothing else. Returns the digits without
// their leading zeros ("0" for zero), as a view into `text`.
std::optional<std::string_view> read_digits(std::string_view text);

// Reads `text` as an unsigned 32-bit decimal number, by the rules of
// read_digits; a value above 4294967295 is not a number.
std::optional<std::uint32_t> read_number(std::string_view text);

bool is_stop_word(std::string_view text);

// What a line holds. `raw_line` is the line as read, line feed included. A
// line that is not valid UTF-8 is neither a number nor a stop word; anything
// else is trimmed of white space and then read as a number, or else compared
// with the stop words.
template <typename Number>
using line_verdict = std::variant<Number, stop_signal, not_a_number>;
line_verdict<std::uint32_t> judge_number_line(std::string_view raw_line);
// As judge_number_line, for numbers of any length; the digits are a view
// into `raw_line`.
line_verdict<std::string_view> judge_digits_line(std::string_view raw_line);

// The complaint about `raw_line`: the line as read, with its line feed, then
// " is not a number!\n". Bytes that are not valid UTF-8 are shown as U+FFFD,
// so the complaint always is valid UTF-8.
std::string complaint_for(std::string_view raw_line);

// Reads lines from `io.in` until one holds a number or a stop word. A line
// that holds neither draws its complaint on `io.err`. A stop word, and the end
// of input, write "Stopping...\n" to `io.out` and return the stop signal.
// Throws when reading `io.in` or writing `io.out` fails.
NumberOrStop ask_number(const player_streams& io);
// As ask_number, for numbers of any length: returns their digits without
// leading zeros.
DigitsOrStop ask_digits(const player_streams& io);
