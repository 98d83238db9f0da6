// SPDX-License-Identifier: MIT
#include "number_prompt.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

#include "utf8_text.h"

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

template <typename Number, typename Read>
line_verdict<Number> judge_line(std::string_view raw_line, Read read) {
  if (!is_valid_utf8(raw_line)) {
    return not_a_number{};
  }
  const std::string_view text = trim_white_space(raw_line);
  if (const std::optional<Number> number = read(text)) {
    return *number;
  }
  if (is_stop_word(text)) {
    return stop_signal{};
  }
  return not_a_number{};
}

template <typename Result, typename Judge>
Result ask(const player_streams& io, Judge judge) {
  for (;;) {
    line_buffer line;
    if (!read_line(io.in, line)) {
      write_message(io.out, stopping_message);
      return stop_signal{};
    }
    const auto verdict = judge(text_of(line));
    if (std::holds_alternative<stop_signal>(verdict)) {
      write_message(io.out, stopping_message);
      return stop_signal{};
    }
    if (std::holds_alternative<not_a_number>(verdict)) {
      // A valid line is quoted from where it lies: a copy of a long line
      // would double what it costs.
      if (is_valid_utf8(text_of(line))) {
        append(line, complaint_suffix);
        write_complaint(io.err, text_of(line));
      } else {
        write_complaint(io.err, complaint_for(text_of(line)));
      }
      continue;
    }
    return Result{std::in_place_index<0>, std::get<0>(verdict)};
  }
}

}  // namespace

std::optional<std::string_view> read_digits(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_ascii_digit)) {
    return std::nullopt;
  }
  const std::size_t first_significant = text.find_first_not_of('0');
  if (first_significant == std::string_view::npos) {
    return text.substr(text.size() - 1);
  }
  return text.substr(first_significant);
}

std::optional<std::uint32_t> read_number(std::string_view text) {
  const std::optional<std::string_view> digits = read_digits(text);
  if (!digits) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const char* const end = digits->data() + digits->size();
  const auto [stop, error] = std::from_chars(digits->data(), end, value);
  if (error != std::errc{} || stop != end) {
    return std::nullopt;
  }
  return value;
}

bool is_stop_word(std::string_view text) {
  return std::find(stop_words.begin(), stop_words.end(), text) !=
         stop_words.end();
}

line_verdict<std::uint32_t> judge_number_line(std::string_view raw_line) {
  return judge_line<std::uint32_t>(raw_line, read_number);
}

line_verdict<std::string_view> judge_digits_line(std::string_view raw_line) {
  return judge_line<std::string_view>(raw_line, read_digits);
}

std::string complaint_for(std::string_view raw_line) {
  std::string complaint =
      is_valid_utf8(raw_line) ? std::string(raw_line) : repair_utf8(raw_line);
  complaint.append(complaint_suffix);
  return complaint;
}

NumberOrStop ask_number(const player_streams& io) {
  return ask<NumberOrStop>(io, judge_number_line);
}

DigitsOrStop ask_digits(const player_streams& io) {
  return ask<DigitsOrStop>(io, judge_digits_line);
}
