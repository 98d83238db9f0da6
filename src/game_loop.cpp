// SPDX-License-Identifier: MIT
#include "game_loop.h"

#include <algorithm>
#include <array>
#include <functional>
#include <variant>

#include "binary_notation.h"
#include "number_prompt.h"

namespace {

// Returns the upper limit, or nullopt when the player stops instead. A limit
// of 0 leaves nothing to draw, so it is refused and asked for again.
std::optional<std::uint32_t> ask_upper_limit(const player_streams& io) {
  for (;;) {
    const NumberOrStop limit = ask_number(io);
    if (std::holds_alternative<stop_signal>(limit)) {
      return std::nullopt;
    }
    if (std::get<std::uint32_t>(limit) != 0) {
      return std::get<std::uint32_t>(limit);
    }
    write_complaint(io.err, limit_too_low_message);
  }
}

// Reads the answer to the question whose binary text is `binary` and tells
// whether it is right; nullopt when the player stops instead. Up to 1023 the
// expected answer fits in 32 bits and the answer is compared with it as a
// number. Above, the answer may have any number of digits, and it is right
// when its digits are the binary text.
std::optional<bool> ask_answer(const player_streams& io,
                               const std::string& binary) {
  if (const std::optional<std::uint32_t> expected = expected_answer(binary)) {
    const NumberOrStop answer = ask_number(io);
    if (std::holds_alternative<stop_signal>(answer)) {
      return std::nullopt;
    }
    return std::get<std::uint32_t>(answer) == *expected;
  }
  const DigitsOrStop answer = ask_digits(io);
  if (std::holds_alternative<stop_signal>(answer)) {
    return std::nullopt;
  }
  return std::get<std::string>(answer) == binary;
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

std::string question_for(std::uint32_t n) {
  return "Type " + std::to_string(n) + " in binary\n";
}

std::string verdict_for(bool right, std::uint32_t n, std::string_view binary) {
  std::string verdict = right ? "That's correct! " : "Nope! ";
  verdict += std::to_string(n);
  verdict += " in binary is ";
  // For the numbers whose expected answer fits in 32 bits, that answer in
  // decimal is the binary text digit for digit.
  verdict += binary;
  verdict += "!\n";
  return verdict;
}

void play_game(const player_streams& io, random_engine& engine) {
  write_message(io.out, welcome_message);
  const std::optional<std::uint32_t> upper_limit = ask_upper_limit(io);
  if (!upper_limit) {
    return;
  }
  for (;;) {
    const std::uint32_t n = draw_below(*upper_limit, engine);
    const std::string binary = binary_text(n);
    write_message(io.out, question_for(n));
    const std::optional<bool> right = ask_answer(io, binary);
    if (!right) {
      return;
    }
    write_message(io.out, verdict_for(*right, n, binary));
  }
}
