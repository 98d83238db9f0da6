// SPDX-License-Identifier: MIT
#include "number_prompt.h"

#include <climits>

#include <algorithm>

#include "decimal_value.h"
#include "utf8_text.h"

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Which numbers the reading loop takes: any length, or up to 4294967295.
enum class number_range { any_length, up_to_32_bits };

// The number the reading loop took: its digits, as judge_line gives them,
// and, for number_range::up_to_32_bits, their value (0 for any_length,
// whose digits may have no 32-bit value, and are not read as one).
struct number_taken {
  std::string_view digits;
  std::uint32_t value = 0;
};

// Reads lines until one holds a number in `range`, and returns it, or until
// the player stops. The digits' value is read here, once, for the range
// that needs it. ask_digits and ask_number differ only in `range`, which is
// a value rather than a template parameter for this reason: g++ (from
// version 16 on) counts the branches of each instance of a template apart,
// and one instance would leave the branches that only the other takes
// untaken, so that the coverage stage fails. As one function, each branch
// is taken by whichever caller takes it, on every release, and the loop
// needs no coverage mark.
or_stop<number_taken> ask_for_digits(player_streams& io, number_range range) {
  for (;;) {
    const std::optional<std::string_view> line = read_line(io);
    if (!line) {
      write_message(io, {stopping_message});
      return stop_signal{};
    }
    const line_contents contents = judge_line(*line);
    if (contents.what == line_contents::kind::stop_word) {
      write_message(io, {stopping_message});
      return stop_signal{};
    }
    if (contents.what == line_contents::kind::number) {
      if (range == number_range::any_length) {
        return number_taken{contents.digits};
      }
      if (const std::optional<std::uint32_t> value =
              decimal_value(contents.digits)) {
        return number_taken{contents.digits, *value};
      }
    }
    write_not_a_number(io, *line);
  }
}

}  // namespace

std::optional<std::string_view> read_digits(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  // One pass: the leading zeros, then the digits that follow them. Of a
  // text of zeros only, the last one stays.
  std::size_t first_significant = 0;
  while (first_significant + 1 < text.size() &&
         text[first_significant] == '0') {
    ++first_significant;
  }
  const std::string_view significant = text.substr(first_significant);
  if (!std::all_of(significant.begin(), significant.end(), is_ascii_digit)) {
    return std::nullopt;
  }
  return significant;
}

bool is_stop_word(std::string_view text) {
  return std::find(stop_words.begin(), stop_words.end(), text) !=
         stop_words.end();
}

line_contents judge_line(std::string_view raw_line) {
  // Trimming takes only well-formed white space from either end, and digits
  // and stop words are ASCII: a line that holds either is well-formed UTF-8
  // throughout, so a line that is not is other without a check of its own.
  const std::string_view text = trim_white_space(raw_line);
  if (const std::optional<std::string_view> digits = read_digits(text)) {
    return {line_contents::kind::number, *digits};
  }
  if (is_stop_word(text)) {
    return {line_contents::kind::stop_word, {}};
  }
  return {line_contents::kind::other, {}};
}

void write_not_a_number(player_streams& io, std::string_view raw_line) {
  const quote_for where =
      io.err_is_terminal ? quote_for::terminal : quote_for::pipe;
  // A line that needs no change is written from where it lies: a copy of a
  // long line would double what it costs. Any other is quoted a piece at a
  // time, as one text: a mark that starts a piece goes onto the character
  // that ended the piece before, as it would in a line written whole.
  if (where == quote_for::pipe && is_valid_utf8(raw_line)) {
    write_diagnostic(io, {raw_line, complaint_suffix});
    return;
  }
  std::array<char, PIPE_BUF> piece{};
  quote_state state;
  do {
    const std::size_t size = quote_utf8(raw_line, piece, where, state);
    write_diagnostic(io, {std::string_view(piece.data(), size),
                          raw_line.empty() ? complaint_suffix : ""});
  } while (!raw_line.empty());
}

or_stop<std::string_view> ask_digits(player_streams& io) {
  const or_stop<number_taken> taken =
      ask_for_digits(io, number_range::any_length);
  if (const number_taken* number = std::get_if<number_taken>(&taken)) {
    return number->digits;
  }
  return stop_signal{};
}

NumberOrStop ask_number(player_streams& io) {
  const or_stop<number_taken> taken =
      ask_for_digits(io, number_range::up_to_32_bits);
  if (const number_taken* number = std::get_if<number_taken>(&taken)) {
    return number->value;
  }
  return stop_signal{};
}
