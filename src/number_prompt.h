// SPDX-License-Identifier: MIT
// The number prompt: reads the player's lines until one holds a number or a
// stop word. Judging a line is a pure function of its bytes; asking adds the
// reading and writing around it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "player_streams.h"

// The player asked to stop: an ordinary result, not an error.
struct stop_signal {
  friend bool operator==(stop_signal, stop_signal) = default;
};

using NumberOrStop = std::variant<std::uint32_t, stop_signal>;
// The digits of a number of any length, without their leading zeros, as a
// view into the line they were read from: valid until the next line is read
// from the same stream.
using DigitsOrStop = std::variant<std::string_view, stop_signal>;

// Each is matched exactly, case included, by a line once the white space
// around it is trimmed (judge_line): " quit " stops, "Quit" does not.
inline constexpr std::array<std::string_view, 5> stop_words{"quit", ":q", "q",
                                                            "stop", "exit"};

inline constexpr std::string_view stopping_message = "Stopping...\n";
inline constexpr std::string_view complaint_suffix = " is not a number!\n";

// Reads `text` as a decimal number of any length: one optional leading "+",
// then one or more ASCII digits and nothing else. Returns the digits without
// their leading zeros ("0" for zero), as a view into `text`.
std::optional<std::string_view> read_digits(std::string_view text);

// Reads `text` as an unsigned 32-bit decimal number, by the rules of
// read_digits; a value above 4294967295 is not a number (decimal_value).
std::optional<std::uint32_t> read_number(std::string_view text);

bool is_stop_word(std::string_view text);

// What a line holds, judged from its bytes alone.
struct line_contents {
  enum class kind { number, stop_word, other };
  kind what = kind::other;
  // kind::number: the digits, as read_digits returns them, a view into the
  // line judged.
  std::string_view digits;
  // Whether the whole line is well-formed UTF-8. A number or a stop word is
  // only ever found in a well-formed line.
  bool valid_utf8 = true;

  friend bool operator==(const line_contents&, const line_contents&) = default;
};

// Judges `raw_line`, the line as read, line feed included: trimmed of white
// space, it holds a number of any length (read_digits), or else a stop word,
// or else something other. A line that is not valid UTF-8 is always other.
line_contents judge_line(std::string_view raw_line);

// Writes the complaint about `raw_line` to `io.err`: the line as read, with
// its line feed, then " is not a number!\n". The line is quoted as
// quote_utf8 quotes it: on a pipe or in a file each well-formed character as
// it is, and U+FFFD for each maximal ill-formed subpart (`valid_utf8` false,
// as judge_line tells, when there are any), so that the complaint always is
// valid UTF-8; on a terminal (`io.err_is_terminal`) with its control
// characters in caret notation and its invisible ones as "<U+XXXX>"
// besides. A complaint of up to PIPE_BUF bytes, as quoted, leaves in one
// write; a longer one may take several. A failure to write is ignored, as
// write_diagnostic does.
void write_not_a_number(player_streams& io, std::string_view raw_line,
                        bool valid_utf8);

// Which numbers the prompt takes: those that fit in 32 bits (up to
// 4294967295), or numbers of any size.
enum class number_range { fits_32_bits, any_size };

// Reads lines from `io.in` until one holds a number in the given range or a
// stop word, and returns that number's digits (see DigitsOrStop for how long
// they stay valid). A line that holds neither draws its complaint on
// `io.err`. A stop word, and the end of the input, write "Stopping...\n" to
// `io.out` and return the stop signal. Throws when reading `io.in` or
// writing `io.out` fails, and std::bad_alloc when memory runs out.
DigitsOrStop ask_digits(player_streams& io, number_range range);

// As ask_digits for numbers up to 4294967295, returning the number's value.
NumberOrStop ask_number(player_streams& io);
