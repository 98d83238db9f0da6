// SPDX-License-Identifier: MIT
#include "game_loop.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <variant>

#include "binary_notation.h"
#include "number_prompt.h"

namespace {

// Returns the upper limit, or nullopt when the player stops instead. A limit
// of 0 leaves nothing to draw, so it is refused and asked for again.
std::optional<std::uint32_t> ask_upper_limit(player_streams& io) {
  for (;;) {
    const NumberOrStop limit = ask_number(io);
    if (std::holds_alternative<stop_signal>(limit)) {
      return std::nullopt;
    }
    if (std::get<std::uint32_t>(limit) != 0) {
      return std::get<std::uint32_t>(limit);
    }
    write_complaint(io.err, {limit_too_low_message});
  }
}

// Appends to `message`. Every message of the game fits, so nothing is
// checked.
void append(game_message& message, std::string_view text) {
  std::copy(text.begin(), text.end(),
            message.bytes.begin() + static_cast<std::ptrdiff_t>(message.size));
  message.size += text.size();
}

void append(game_message& message, std::uint32_t n) {
  char* const first = message.bytes.data() + message.size;
  const std::to_chars_result written =
      std::to_chars(first, message.bytes.data() + message.bytes.size(), n);
  message.size = static_cast<std::size_t>(written.ptr - message.bytes.data());
}

// Reads the answer to the question whose binary text is `binary` and tells
// whether it is right; nullopt when the player stops instead. With an
// expected answer (0 to 1023) the answer is a 32-bit number compared with
// it. Without (from 1024 on), the answer may have any number of digits, and
// it is right when they are the binary text.
std::optional<bool> ask_answer(player_streams& io, std::string_view binary,
                               std::optional<std::uint32_t> expected) {
  if (expected) {
    const NumberOrStop answer = ask_number(io);
    if (std::holds_alternative<stop_signal>(answer)) {
      return std::nullopt;
    }
    return std::get<std::uint32_t>(answer) == *expected;
  }
  const DigitsOrStop answer = ask_digits(io, number_length::any);
  if (std::holds_alternative<stop_signal>(answer)) {
    return std::nullopt;
  }
  return std::get<std::string_view>(answer) == binary;
}

}  // namespace

random_engine& thread_engine() {
  thread_local random_engine engine = [] {
    std::random_device entropy;
    // 256 bits of entropy: more than enough for a game, and cheap at start.
    std::array<std::uint32_t, 8> seed{};
    std::generate(seed.begin(), seed.end(), std::ref(entropy));
    std::seed_seq sequence(seed.begin(), seed.end());
    return random_engine(sequence);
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
  write_message(io.out, {welcome_message});
  const std::optional<std::uint32_t> upper_limit = ask_upper_limit(io);
  if (!upper_limit) {
    return;
  }
  for (;;) {
    const std::uint32_t n = draw_below(*upper_limit, engine);
    const binary_digits binary = binary_text(n);
    const std::optional<std::uint32_t> expected =
        expected_answer(binary.view());
    write_message(io.out, {question_for(n).view()});
    const std::optional<bool> right = ask_answer(io, binary.view(), expected);
    if (!right) {
      return;
    }
    write_message(io.out, {verdict_for(*right, n, binary.view()).view()});
  }
}
