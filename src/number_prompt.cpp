// SPDX-License-Identifier: MIT
#include "number_prompt.h"

#include <climits>

#include <algorithm>
#include <cassert>

#include "decimal_value.h"
#include "utf8_text.h"

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A number the prompt takes: its digits, and in the range of 32-bit numbers
// its value.
struct number_taken {
  std::string_view digits;
  std::optional<std::uint32_t> value;
};

// ask_digits, which gives the value of a 32-bit number besides, so that it
// is read once; nullopt when the player stops.
std::optional<number_taken> ask(player_streams& io, number_range range) {
  for (;;) {
    const std::optional<std::string_view> line = read_line(io);
    if (!line) {
      write_message(io, {stopping_message});
      return std::nullopt;
    }
    const line_contents contents = judge_line(*line);
    switch (contents.what) {
      case line_contents::kind::number:
        // The only step in which the two ranges differ.
        if (range == number_range::any_size) {
          return number_taken{contents.digits, std::nullopt};
        }
        if (const std::optional<std::uint32_t> value =
                decimal_value(contents.digits)) {
          return number_taken{contents.digits, value};
        }
        break;
      case line_contents::kind::stop_word:
        write_message(io, {stopping_message});
        return std::nullopt;
      case line_contents::kind::other:
        break;
    }
    write_not_a_number(io, *line, contents.valid_utf8);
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

std::optional<std::uint32_t> read_number(std::string_view text) {
  const std::optional<std::string_view> digits = read_digits(text);
  if (!digits) {
    return std::nullopt;
  }
  return decimal_value(*digits);
}

bool is_stop_word(std::string_view text) {
  return std::find(stop_words.begin(), stop_words.end(), text) !=
         stop_words.end();
}

line_contents judge_line(std::string_view raw_line) {
  // Trimming takes only well-formed white space from either end, and digits
  // and stop words are ASCII: a line that holds either is well-formed UTF-8
  // throughout, and only a line that holds neither needs the check.
  const std::string_view text = trim_white_space(raw_line);
  if (const std::optional<std::string_view> digits = read_digits(text)) {
    return {line_contents::kind::number, *digits, true};
  }
  if (is_stop_word(text)) {
    return {line_contents::kind::stop_word, {}, true};
  }
  return {line_contents::kind::other, {}, is_valid_utf8(raw_line)};
}

void write_not_a_number(player_streams& io, std::string_view raw_line,
                        bool valid_utf8) {
  const quote_for where =
      io.err_is_terminal ? quote_for::terminal : quote_for::pipe;
  // A line that needs no change is quoted from where it lies: a copy of a
  // long line would double what it costs. Any other is quoted a piece at a
  // time.
  if (valid_utf8 && where == quote_for::pipe) {
    write_diagnostic(io, {raw_line, complaint_suffix});
    return;
  }
  std::array<char, PIPE_BUF> piece{};
  do {
    const std::size_t size = quote_utf8(raw_line, piece, where);
    write_diagnostic(io, {std::string_view(piece.data(), size),
                          raw_line.empty() ? complaint_suffix : ""});
  } while (!raw_line.empty());
}

DigitsOrStop ask_digits(player_streams& io, number_range range) {
  const std::optional<number_taken> number = ask(io, range);
  if (!number) {
    return stop_signal{};
  }
  const number_taken& taken = *number;
  return taken.digits;
}

NumberOrStop ask_number(player_streams& io) {
  const std::optional<number_taken> number =
      ask(io, number_range::fits_32_bits);
  if (!number) {
    return stop_signal{};
  }
  // In the range of 32-bit numbers, a number is taken with its value.
  assert(number->value);
  return *number->value;
}
