// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the judging of one raw line and checks every
// promise it makes against a model written independently of it: a decoder
// that works on code points, not on byte patterns, a terminal's view of each
// code point read from Unicode's own files, a decimal reading that works on
// 64-bit sums, and the complaint's text as the tests write it out
// (game_texts.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decimal_value.h"
#include "game_texts.h"
#include "memory_streams.h"
#include "number_prompt.h"
#include "promise.h"
#include "quoted_text.h"
#include "unicode_data.h"
#include "unicode_white_space.h"
#include "utf8_model.h"
#include "utf8_text.h"

namespace {

// The model's own knowledge of how a terminal draws each code point, from
// Unicode's data files (unicode_data.h). Empty when the files are missing,
// which it says once.
const terminal_facts& unicode_facts() {
  static const terminal_facts facts = [] {
    std::string why;
    std::optional<general_categories> categories = unicode_15_categories(why);
    std::optional<std::vector<bool>> drawn =
        categories ? unicode_15_drawn_as_nothing(*categories, why)
                   : std::nullopt;
    std::optional<std::vector<hangul_syllable_type>> hangul =
        unicode_hangul_syllable_types(why);
    if (!drawn || !categories || !hangul) {
      static_cast<void>(std::fprintf(
          stderr,
          "%s: complaints on a terminal are checked only where they quote "
          "no character above U+009F\n",
          why.c_str()));
      return terminal_facts{};
    }
    return terminal_facts{std::move(*drawn), std::move(*categories),
                          std::move(*hangul)};
  }();
  return facts;
}

// Turns code points back into UTF-8, choosing the shortest form by range: U+00E9 gives 0xC0 | 0x03
// and 0x80 | 0x29, the bytes C3 A9. It does not look for surrogates or values above U+10FFFF; its
// input here comes from decoding a well-formed line.
std::string encode(const std::vector<char32_t>& code_points) {
  std::string bytes;
  for (const char32_t c : code_points) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6U));
      bytes += static_cast<char>(0x80 | (c & 0x3FU));
    } else if (c < 0x10000) {
      // U+4E2D, for example, splits into 0x4, 0x38 and 0x2D and becomes E4 B8 AD.
      bytes += static_cast<char>(0xE0 | (c >> 12U));
      bytes += static_cast<char>(0x80 | ((c >> 6U) & 0x3FU));
      bytes += static_cast<char>(0x80 | (c & 0x3FU));
    } else {
      bytes += static_cast<char>(0xF0 | (c >> 18U));
      bytes += static_cast<char>(0x80 | ((c >> 12U) & 0x3FU));
      bytes += static_cast<char>(0x80 | ((c >> 6U) & 0x3FU));
      bytes += static_cast<char>(0x80 | (c & 0x3FU));
    }
  }
  return bytes;
}

bool is_white_space(char32_t c) {
  return std::find(white_space_code_points.begin(),
                   white_space_code_points.end(),
                   c) != white_space_code_points.end();
}

std::string trimmed(const std::vector<char32_t>& code_points) {
  const auto first =
      std::find_if_not(code_points.begin(), code_points.end(), is_white_space);
  // The backward search stops at `first`. On a line of white space alone both ends then meet and
  // the result is empty; a search on to the beginning would put the end before the start.
  const auto last = std::find_if_not(
      code_points.rbegin(), std::make_reverse_iterator(first), is_white_space);
  return encode(std::vector<char32_t>(first, last.base()));
}

// The value of "+"? digits+, saturated above 2^32 - 1; nullopt for any other
// text.
struct model_number {
  std::uint64_t value;  // saturated at 2^32
  std::string digits;   // without leading zeros
};
// Takes at most one plus sign: "+" alone and "++1" are no numbers. "+007" has the value 7 and the
// digits "7".
std::optional<model_number> model_reading(std::string_view text) {
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  model_number number{0, ""};
  std::size_t leading_zeros = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    // The value is at most 2^32 before each step, so ten times it plus a digit fits in 64 bits
    // however long the line is. Once at 2^32 it stays there, since any further step gives more and
    // is cut back.
    number.value = std::min<std::uint64_t>(
        (number.value * 10) + static_cast<std::uint64_t>(c - '0'), 1ULL << 32U);
    // The value is 0 only while every digit so far was 0, because saturation never lets it wrap
    // back. "007" counts two zeros; "000" counts three, its whole length, and keeps a single "0".
    if (number.value == 0) {
      ++leading_zeros;
    }
  }
  number.digits = leading_zeros == text.size()
                      ? std::string("0")
                      : std::string(text.substr(leading_zeros));
  return number;
}

bool is_model_stop_word(std::string_view text) {
  return std::find(stop_word_texts.begin(), stop_word_texts.end(), text) !=
         stop_word_texts.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // A copy of exactly `size` bytes, so that a read past the line is caught.
  const std::vector<char> bytes(data, data + size);
  const std::string_view raw_line(bytes.data(), bytes.size());
  const line_contents contents = judge_line(raw_line);
  // One set of streams serves every input: its standard error is emptied
  // each time.
  static memory_streams io("");
  memory_streams::empty(io.streams().err);
  write_not_a_number(io.streams(), raw_line);
  const std::string complaint = io.err();
  const std::string& suffix = not_a_number;
  using kind = line_contents::kind;

  require(decode(complaint).has_value(), "a complaint is valid UTF-8");
  require_same(model_quote_for_pipe(raw_line) + suffix, complaint,
               "a complaint shows each maximal ill-formed subpart as U+FFFD");
  // On a terminal, no byte of the line reaches it as a control.
  memory_streams::empty(io.streams().err);
  io.streams().err_is_terminal = true;
  write_not_a_number(io.streams(), raw_line);
  io.streams().err_is_terminal = false;
  const std::string on_terminal = io.err();
  const terminal_facts& facts = unicode_facts();
  const std::optional<std::vector<char32_t>> quoted_code_points =
      decode(model_quote_for_pipe(raw_line));
  // Checked where the model knows of every character quoted.
  if (!facts.invisible.empty() ||
      std::all_of(quoted_code_points->begin(), quoted_code_points->end(),
                  [](char32_t c) { return c <= 0x9F; })) {
    require_same(model_quote_for_terminal(raw_line, facts) + suffix,
                 on_terminal,
                 "a complaint on a terminal quotes each control in caret "
                 "notation, and each invisible character, and each mark or "
                 "Hangul jamo with nothing to go on, as its code point");
  }
  require_same(
      on_terminal,
      quoted_text(raw_line, longest_quoted_character, quote_for::terminal) +
          suffix,
      "a text quoted for a terminal in the smallest pieces is quoted "
      "as one written whole");
  require(std::none_of(on_terminal.begin(), on_terminal.end(),
                       [](char c) {
                         const auto b = static_cast<unsigned char>(c);
                         return (b < 0x20 && b != '\t' && b != '\n') ||
                                b == 0x7F;
                       }),
          "a complaint on a terminal holds no C0 control but tab and LF");
  require(complaint.size() >= suffix.size() &&
              complaint.compare(complaint.size() - suffix.size(), suffix.size(),
                                suffix) == 0,
          "a complaint ends in the suffix");

  const std::optional<std::vector<char32_t>> code_points = decode(raw_line);
  require(is_valid_utf8(raw_line) == code_points.has_value(),
          "UTF-8 checking agrees with a decoder");
  require_same(model_quote_for_pipe(raw_line),
               quoted_text(raw_line, longest_quoted_character),
               "a text quoted in the smallest pieces is quoted as one written "
               "whole");
  if (!code_points) {
    require(contents.what == kind::other,
            "invalid UTF-8 is neither a number nor a stop word");
    return 0;
  }
  require_same(std::string(raw_line) + suffix, complaint,
               "a complaint quotes a valid line as it was read");

  const std::string text = trimmed(*code_points);
  require_same(text, trim_white_space(raw_line),
               "trimming drops exactly the White_Space at either end");

  const std::optional<model_number> reading = model_reading(text);
  if (reading) {
    require(contents.what == kind::number && contents.digits == reading->digits,
            "a number of any length is read with its digits");
    require(contents.digits.data() >= raw_line.data() &&
                contents.digits.data() + contents.digits.size() <=
                    raw_line.data() + raw_line.size(),
            "the digits are a view into the line");
    const std::optional<std::uint32_t> value = decimal_value(contents.digits);
    if (reading->value <= 0xFFFFFFFFU) {
      require(value == static_cast<std::uint32_t>(reading->value),
              "a 32-bit number is read with its value");
    } else {
      require(!value.has_value(), "above 4294967295 is not a 32-bit number");
    }
  } else if (is_model_stop_word(text)) {
    require(contents.what == kind::stop_word, "a stop word is a stop word");
  } else {
    require(contents.what == kind::other, "anything else is other");
  }
  return 0;
}
