// SPDX-License-Identifier: MIT
#include "number_prompt.h"

#include <climits>

#include <algorithm>

#include "decimal_value.h"
#include "utf8_text.h"

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Reads lines until one holds digits that `takes` accepts, and returns
// them, or until the player stops. The one step in which ask_digits and
// ask_number differ is `takes`. One function, not a template for each kind
// of value, so that each of its branches is one branch to the coverage
// report, taken by whichever caller takes it.
or_stop<std::string_view> ask_for_digits(player_streams& io,
                                         bool (*takes)(std::string_view)) {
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
    if (contents.what == line_contents::kind::number &&
        takes(contents.digits)) {
      return contents.digits;
    }
    write_not_a_number(io, *line);
  }
}

// A number of any length.
bool any_digits(std::string_view /*digits*/) { return true; }

// A number up to 4294967295.
bool fits_32_bits(std::string_view digits) {
  return decimal_value(digits).has_value();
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
  return ask_for_digits(io, any_digits);
}

NumberOrStop ask_number(player_streams& io) {
  const or_stop<std::string_view> taken = ask_for_digits(io, fits_32_bits);
  if (std::holds_alternative<stop_signal>(taken)) {
    return stop_signal{};
  }
  // The digits fit: fits_32_bits took them.
  return decimal_value(std::get<std::string_view>(taken)).value_or(0);
}
