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

// A result of the prompt, or the stop signal in its place: the one shape of
// "a result or the stop" in the game.
template <typename Result>
using or_stop = std::variant<Result, stop_signal>;

using NumberOrStop = or_stop<std::uint32_t>;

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

bool is_stop_word(std::string_view text);

// What a line holds, judged from its bytes alone.
struct line_contents {
  enum class kind { number, stop_word, other };
  kind what = kind::other;
  // kind::number: the digits, as read_digits returns them, a view into the
  // line judged.
  std::string_view digits;

  friend bool operator==(const line_contents&, const line_contents&) = default;
};

// Judges `raw_line`, the line as read, line feed included: trimmed of white
// space, it holds a number of any length (read_digits), or else a stop word,
// or else something other. A line that is not valid UTF-8 is always other.
line_contents judge_line(std::string_view raw_line);

// Writes the complaint about `raw_line` to `io.err`: the line as read, with
// its line feed, quoted as quote_utf8 quotes it for `io.err` (a pipe or a
// file, or a terminal when `io.err_is_terminal`), as one text whatever its
// pieces, then " is not a number!\n".
// A complaint of at most PIPE_BUF bytes, as quoted, leaves in one write, so
// that a pipe keeps it whole, on a pipe and on a terminal alike. A longer
// one that is valid UTF-8 leaves in one write too on a pipe. One that is
// repaired or quoted for a terminal is quoted a piece of at most PIPE_BUF
// bytes at a time, each piece in one write, the last with the suffix: it
// leaves in one write while its quoted line takes at most PIPE_BUF bytes,
// and in pieces beyond. A failure to write is ignored, as write_diagnostic
// does.
void write_not_a_number(player_streams& io, std::string_view raw_line);

// Reads lines from `io.in` until one holds a number of any length or a stop
// word, and returns that number's digits, as judge_line gives them: a view
// into the line, valid until the next line is read from `io.in`. A line that
// holds neither draws its complaint on `io.err`. A stop word, and the end of
// the input, write "Stopping...\n" to `io.out` and return the stop signal.
// Throws when reading `io.in` or writing `io.out` fails, and std::bad_alloc
// when memory runs out.
or_stop<std::string_view> ask_digits(player_streams& io);

// As ask_digits, but for numbers up to 4294967295, returning the number's
// value: a line with a number above it draws its complaint too.
NumberOrStop ask_number(player_streams& io);
