// SPDX-License-Identifier: MIT
// Plays whole games on arbitrary input in memory: the first four bytes seed
// the engine, and the first of them also sets how many bytes (1 to 16) the
// reader takes at a time, and its buffer's first size, so that lines arrive
// in pieces and the buffer grows; the rest is the player's input. Each game
// must end by itself, and what it writes must be exactly what a model of the
// game predicts: the welcome, a question about each number drawn below the
// limit, a verdict that names that number, its binary form and whether the
// answer was right, a complaint for each line that holds neither number nor
// stop word, and "Stopping...\n" at a stop word or at the end of input.
// The model writes the texts out itself (game_texts.h) and quotes a line
// itself (utf8_model.h); what a line holds it takes from the game's
// judge_line, and the numbers drawn from draw_below, which are checked
// apart (by the judge-line target, and by the draw's unit tests).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binary_model.h"
#include "game_loop.h"
#include "game_texts.h"
#include "memory_streams.h"
#include "number_prompt.h"
#include "promise.h"
#include "utf8_model.h"

namespace {

std::vector<std::string_view> lines_of(std::string_view input) {
  std::vector<std::string_view> lines;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    const std::size_t length =
        end == std::string_view::npos ? input.size() : end + 1;
    lines.push_back(input.substr(0, length));
    input.remove_prefix(length);
  }
  return lines;
}

// What the game is expected to write for `input`, with an engine that draws
// as `engine` does.
struct expected_game {
  std::string out;
  std::string err;
};

expected_game model_game(std::string_view input, random_engine engine) {
  const std::vector<std::string_view> lines = lines_of(input);
  std::size_t next = 0;
  expected_game game{welcome, ""};
  const auto stop = [&game] { game.out += stopping; };

  // What a line holds, for a prompt that takes numbers up to 4294967295
  // or of any length: the number's digits, or whether it is a stop word.
  struct reading {
    bool stop = false;
    std::optional<std::string_view> digits;
  };
  const auto read = [](std::string_view line, bool only_32_bits) {
    const line_contents contents = judge_line(line);
    const bool fits = contents.digits.size() < 10 ||
                      (contents.digits.size() == 10 &&
                       contents.digits <= std::string_view("4294967295"));
    if (contents.what == line_contents::kind::number &&
        (fits || !only_32_bits)) {
      return reading{false, contents.digits};
    }
    return reading{contents.what == line_contents::kind::stop_word, {}};
  };

  std::uint32_t limit = 0;
  while (limit == 0) {
    if (next == lines.size()) {
      stop();
      return game;
    }
    const std::string_view line = lines[next++];
    const reading got = read(line, true);
    if (got.stop) {
      stop();
      return game;
    }
    if (!got.digits) {
      game.err += model_quote_for_pipe(line) + not_a_number;
      continue;
    }
    limit = static_cast<std::uint32_t>(std::stoul(std::string(*got.digits)));
    if (limit == 0) {
      game.err += limit_too_low;
    }
  }
  for (;;) {
    const std::uint32_t n = draw_below(limit, engine);
    require(n < limit, "every number asked is below the limit");
    const std::string binary = binary_of(n);
    game.out += question_about(n);
    // Up to 1023 the answer is a 32-bit number compared with the binary
    // text read in decimal; above, any run of digits compared with the text.
    bool right = false;
    for (;;) {
      if (next == lines.size()) {
        stop();
        return game;
      }
      const std::string_view line = lines[next++];
      const reading got = read(line, n < 1024);
      if (got.stop) {
        stop();
        return game;
      }
      if (got.digits) {
        right = n < 1024
                    ? std::stoul(std::string(*got.digits)) == std::stoul(binary)
                    : *got.digits == binary;
        break;
      }
      game.err += model_quote_for_pipe(line) + not_a_number;
    }
    game.out += verdict_about(right, n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) {
    return 0;  // no seed; a seed alone is the game with no input
  }
  std::uint32_t seed = 0;
  const std::size_t seed_size = std::min(size, sizeof seed);
  std::memcpy(&seed, data, seed_size);
  const std::string input(reinterpret_cast<const char*>(data) + seed_size,
                          size - seed_size);

  memory_streams io(input);
  const std::size_t read_size = 1 + (data[0] & 0x0FU);
  io.streams().in.first_size = read_size;
  io.streams().in.most_per_read = read_size;
  random_engine engine(seed);
  try {
    play_game(io.streams(), engine);
  } catch (const std::exception& failure) {
    static_cast<void>(
        std::fprintf(stderr, "play_game threw: %s\n", failure.what()));
    std::abort();
  }
  const std::string out = io.out();
  const std::string err = io.err();

  const expected_game expected = model_game(input, random_engine(seed));
  require_same(expected.out, out, "standard output is as the model says");
  require_same(expected.err, err, "standard error is as the model says");
  return 0;
}
