// SPDX-License-Identifier: MIT
// Plays whole games on arbitrary input in memory: the first four bytes seed
// the engine, the rest is the player's input. Each game must end by itself,
// and what it writes must be exactly what a model of the game predicts: the
// welcome, a question about each number drawn below the limit, a verdict
// that names that number, its binary form and whether the answer was right,
// a complaint for each line that holds neither number nor stop word, and
// "Stopping...\n" at a stop word or at the end of input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game_loop.h"
#include "number_prompt.h"
#include "promise.h"

namespace {

// Output written to memory.
struct memory_output {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);

  memory_output() = default;
  memory_output(const memory_output&) = delete;
  memory_output& operator=(const memory_output&) = delete;
  ~memory_output() {
    if (file != nullptr) {
      static_cast<void>(std::fclose(file));
    }
    std::free(buffer);  // NOLINT(cppcoreguidelines-no-malloc): open_memstream's
  }
  std::string text() const {
    static_cast<void>(std::fflush(file));
    return {buffer, size};
  }
};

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

std::string binary_of(std::uint32_t n) {
  std::string text;
  for (int bit = 31; bit >= 0; --bit) {
    if (!text.empty() || ((n >> static_cast<unsigned>(bit)) & 1U) != 0) {
      text += ((n >> static_cast<unsigned>(bit)) & 1U) != 0 ? '1' : '0';
    }
  }
  return text.empty() ? "0" : text;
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
  expected_game game{std::string(welcome_message), ""};
  const auto stop = [&game] { game.out += "Stopping...\n"; };

  std::uint32_t limit = 0;
  while (limit == 0) {
    if (next == lines.size()) {
      stop();
      return game;
    }
    const std::string_view line = lines[next++];
    const line_verdict<std::uint32_t> verdict = judge_number_line(line);
    if (std::holds_alternative<stop_signal>(verdict)) {
      stop();
      return game;
    }
    if (std::holds_alternative<not_a_number>(verdict)) {
      game.err += complaint_for(line);
      continue;
    }
    limit = std::get<std::uint32_t>(verdict);
    if (limit == 0) {
      game.err += limit_too_low_message;
    }
  }
  for (;;) {
    const std::uint32_t n = draw_below(limit, engine);
    require(n < limit, "every number asked is below the limit");
    const std::string binary = binary_of(n);
    game.out += "Type " + std::to_string(n) + " in binary\n";
    // Up to 1023 the answer is a 32-bit number compared with the binary
    // text read in decimal; above, any run of digits compared with the text.
    const auto judge = [n, &binary](std::string_view line)
        -> std::variant<bool, stop_signal, not_a_number> {
      if (n < 1024) {
        const line_verdict<std::uint32_t> verdict = judge_number_line(line);
        if (const auto* value = std::get_if<std::uint32_t>(&verdict)) {
          return *value == std::stoul(binary);
        }
        if (std::holds_alternative<stop_signal>(verdict)) {
          return stop_signal{};
        }
        return not_a_number{};
      }
      const line_verdict<std::string_view> verdict = judge_digits_line(line);
      if (const auto* digits = std::get_if<std::string_view>(&verdict)) {
        return *digits == binary;
      }
      if (std::holds_alternative<stop_signal>(verdict)) {
        return stop_signal{};
      }
      return not_a_number{};
    };
    bool right = false;
    for (;;) {
      if (next == lines.size()) {
        stop();
        return game;
      }
      const std::string_view line = lines[next++];
      const auto verdict = judge(line);
      if (std::holds_alternative<stop_signal>(verdict)) {
        stop();
        return game;
      }
      if (std::holds_alternative<bool>(verdict)) {
        right = std::get<bool>(verdict);
        break;
      }
      game.err += complaint_for(line);
    }
    game.out += std::string(right ? "That's correct! " : "Nope! ") +
                std::to_string(n) + " in binary is " + binary + "!\n";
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

  // fmemopen refuses an empty buffer, so an empty input is one NUL byte
  // with nothing of it readable.
  std::string backing = input.empty() ? std::string(1, '\0') : input;
  std::FILE* in = fmemopen(backing.data(), backing.size(), "r");
  require(in != nullptr, "fmemopen");
  if (input.empty()) {
    static_cast<void>(std::fseek(in, 0, SEEK_END));
  }
  memory_output out;
  memory_output err;
  random_engine engine(seed);
  try {
    play_game({in, out.file, err.file}, engine);
  } catch (const std::exception& failure) {
    static_cast<void>(
        std::fprintf(stderr, "play_game threw: %s\n", failure.what()));
    std::abort();
  }
  static_cast<void>(std::fclose(in));

  const expected_game expected = model_game(input, random_engine(seed));
  require(out.text() == expected.out, "standard output is as the model says");
  require(err.text() == expected.err, "standard error is as the model says");
  return 0;
}
