// SPDX-License-Identifier: MIT
#include "game_loop.h"

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <span>
#include <system_error>
#include <variant>

#include "binary_notation.h"
#include "number_prompt.h"

namespace {

// Returns the upward limit, or nullopt when the player stops instead. A limit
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
      fill_with_entropy(
          std::as_writable_bytes(std::span(words.data(), wanted)));
      first = std::copy_n(words.begin(), wanted, first);
    }
  }

  // Fills `bytes` from the front, each byte once: an interrupted call gave
  // nothing and is made again for the same bytes, and a short one is
  // followed by a call for the rest. A call that gives nothing, which the
  // system should never answer, would give nothing again: it is a failure,
  // as an input error. The bytes come from the kernel's own call, not from
  // the C library's getrandom, which from glibc 2.41 on may serve them from
  // the vDSO: the seed is read once, by one path on every C library, and
  // what ends the call is the kernel's answer.
  static void fill_with_entropy(std::span<std::byte> bytes) {
    while (!bytes.empty()) {
      const long got = ::syscall(SYS_getrandom, bytes.data(), bytes.size(), 0);
      if (got > 0) {
        bytes = bytes.subspan(static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        throw_failure("cannot read the system's entropy",
                      got == 0 ? EIO : errno);
      }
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
// whether it is right; nullopt when the player stops instead. In the range
// of a 32-bit number the answer is compared with `expected`, the expected
// answer; in a range of any size its digits are compared with the binary
// text.
std::optional<bool> ask_answer(player_streams& io, number_range range,
                               std::string_view binary,
                               std::optional<std::uint32_t> expected) {
  if (range == number_range::fits_32_bits) {
    const NumberOrStop answer = ask_number(io);
    if (std::holds_alternative<stop_signal>(answer)) {
      return std::nullopt;
    }
    return std::get<std::uint32_t>(answer) == expected;
  }
  const DigitsOrStop answer = ask_digits(io, range);
  if (std::holds_alternative<stop_signal>(answer)) {
    return std::nullopt;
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
  const std::optional<std::uint32_t> upper_limit = ask_upper_limit(io);
  if (!upper_limit) {
    return;
  }
  for (;;) {
    const std::uint32_t n = draw_below(*upper_limit, engine);
    const binary_digits binary = binary_text(n);
    const std::optional<std::uint32_t> expected =
        expected_answer(binary.view());
    // Up to the bound, the answer is a 32-bit number; above it, the expected
    // answer would not fit in one, and the answer may have any length.
    const number_range range = n <= highest_with_expected_answer
                                   ? number_range::fits_32_bits
                                   : number_range::any_size;
    write_message(io, {question_for(n).view()});
    const std::optional<bool> right =
        ask_answer(io, range, binary.view(), expected);
    if (!right) {
      return;
    }
    write_message(io, {verdict_for(*right, n, binary.view()).view()});
  }
}
