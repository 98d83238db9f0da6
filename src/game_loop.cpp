// SPDX-License-Identifier: MIT
#include "game_loop.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>
#include <variant>

#include "binary_notation.h"
#include "number_prompt.h"
#include "system_calls.h"

namespace {

// Returns the upward limit, or the stop signal when the player stops
// instead. A limit of 0 leaves nothing to draw, so it is refused and asked
// for again.
NumberOrStop ask_upper_limit(player_streams& io) {
  for (;;) {
    const NumberOrStop limit = ask_number(io);
    if (limit != NumberOrStop{0U}) {
      return limit;
    }
    write_diagnostic(io, {limit_too_low_message});
  }
}

// The operating system's entropy, as a seed sequence for the engine: it
// fills the engine's whole state, and it asks nothing of the heap, so that a
// game started with almost no memory can still say so. Throws when no
// entropy can be had.
struct entropy_seed {
  using result_type = std::uint_least32_t;

  template <typename Out>
  void generate(Out first, Out last) const {
    while (first != last) {
      // The whole state of the engine in one call, at most.
      std::array<result_type, random_engine::state_size> words{};
      const auto wanted = std::min<std::size_t>(
          static_cast<std::size_t>(std::distance(first, last)), words.size());
      if (const int error = fill_with_entropy(
              std::as_writable_bytes(std::span(words.data(), wanted)));
          error != 0) {
        throw_failure("cannot read the system's entropy", error);
      }
      first = std::copy_n(words.begin(), wanted, first);
    }
  }
};

// Appends to `message`. Every message of the game fits; the debug builds
// check that it does.
void append(game_message& message, std::string_view text) {
  assert(text.size() <= message.bytes.size() - message.size);
  text.copy(message.bytes.data() + message.size, text.size());
  message.size += text.size();
}

void append(game_message& message, std::uint32_t n) {
  char* const first = message.bytes.data() + message.size;
  const std::to_chars_result written =
      std::to_chars(first, message.bytes.data() + message.bytes.size(), n);
  assert(written.ec == std::errc{});
  message.size = static_cast<std::size_t>(written.ptr - message.bytes.data());
}

// Reads the answer to the question whose binary text is `binary` and tells
// whether it is right, or returns the stop signal when the player stops
// instead. A number with an expected answer (`expected`) is answered with a
// 32-bit number, compared with it; one without, whose expected answer would
// not fit in 32 bits, with digits of any length, compared with its binary
// text.
or_stop<bool> ask_answer(player_streams& io, std::string_view binary,
                         std::optional<std::uint32_t> expected) {
  if (expected) {
    const NumberOrStop answer = ask_number(io);
    if (std::holds_alternative<stop_signal>(answer)) {
      return stop_signal{};
    }
    return std::get<std::uint32_t>(answer) == *expected;
  }
  const or_stop<std::string_view> answer = ask_digits(io);
  if (std::holds_alternative<stop_signal>(answer)) {
    return stop_signal{};
  }
  return std::get<std::string_view>(answer) == binary;
}

}  // namespace

random_engine& thread_engine() {
  thread_local random_engine engine = [] {
    entropy_seed seed;
    return random_engine(seed);
  }();
  return engine;
}

std::uint32_t draw_below(std::uint32_t upper_limit, random_engine& engine) {
  std::uniform_int_distribution<std::uint32_t> below_limit(0, upper_limit - 1);
  return below_limit(engine);
}

game_message question_for(std::uint32_t n) {
  game_message question;
  append(question, "Type ");
  append(question, n);
  append(question, " in binary\n");
  return question;
}

game_message verdict_for(bool right, std::uint32_t n, std::string_view binary) {
  game_message verdict;
  append(verdict, right ? "That's correct! " : "Nope! ");
  append(verdict, n);
  append(verdict, " in binary is ");
  append(verdict, binary);
  append(verdict, "!\n");
  return verdict;
}

void play_game(player_streams& io, random_engine& engine) {
  write_message(io, {welcome_message});
  const NumberOrStop upper_limit = ask_upper_limit(io);
  if (std::holds_alternative<stop_signal>(upper_limit)) {
    return;
  }
  for (;;) {
    const std::uint32_t n =
        draw_below(std::get<std::uint32_t>(upper_limit), engine);
    const binary_numeral binary = binary_text(n);
    write_message(io, {question_for(n).view()});
    const or_stop<bool> right =
        ask_answer(io, binary.view(), expected_answer(binary.view()));
    if (std::holds_alternative<stop_signal>(right)) {
      return;
    }
    write_message(
        io, {verdict_for(std::get<bool>(right), n, binary.view()).view()});
  }
}
