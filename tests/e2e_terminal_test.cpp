// SPDX-License-Identifier: MIT
// The game on a pseudo-terminal, as a player at a keyboard meets it: the
// terminal echoes what is typed, Ctrl-D ends the input, and a line quoted
// back shows what the terminal showed when it was typed, whatever keys made
// it. Lines from a pipe quoted onto a terminal cannot act on it either.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "e2e_support.h"

namespace {

using namespace std::string_literals;

// A game whose three streams are one pseudo-terminal, its controlling
// terminal, as a player's are, typed at through the terminal's master: each
// test starts at the first question, with an upward limit of 1.
class TerminalGame : public testing::Test {
 protected:
  void SetUp() override {
    if (const auto why = cannot_run(test_need::pseudo_terminal)) {
      GTEST_SKIP() << *why;
    }
    std::optional<terminal_game> started = start_on_terminal();
    ASSERT_TRUE(started);
    terminal_.emplace(std::move(*started));
    ASSERT_TRUE(shows("numbers:\r\n"));
    type("1\n");
    ASSERT_TRUE(shows("Type 0 in binary\r\n"));
  }

  // Types `keys` at the terminal.
  void type(std::string_view keys) const {
    ASSERT_EQ(static_cast<ssize_t>(keys.size()),
              ::write(terminal_->master.get(), keys.data(), keys.size()));
  }
  // Reads the screen until it shows `wanted`, in time.
  bool shows(std::string_view wanted) {
    return read_until(terminal_->master.get(), screen_, wanted, deadline_);
  }
  child_outcome wait_for_end() {
    return finish(terminal_->game, "", deadline_);
  }

  std::string screen_;  // what the terminal received, from the start

 private:
  std::optional<terminal_game> terminal_;
  clock_type::time_point deadline_ =
      clock_type::now() + std::chrono::seconds(60);
};

TEST_F(TerminalGame, PlaysAndStopsOnControlD) {
  type("abc\n");
  EXPECT_TRUE(shows("not a number!\r\n"));
  type("0\n");
  EXPECT_TRUE(shows("is 0!\r\nType 0 in binary\r\n"));
  type("\x04");  // Ctrl-D at the start of a line
  EXPECT_TRUE(shows("Stopping...\r\n"));
  EXPECT_EQ(0, wait_for_end().exit_status);
  EXPECT_EQ(
      "Welcome to velmora! Type \"quit\" anytime to stop playing.\r\n"
      "Provide an upward limit for generated numbers:\r\n"
      "1\r\nType 0 in binary\r\n"
      "abc\r\nabc\r\n is not a number!\r\n"
      "0\r\nThat's correct! 0 in binary is 0!\r\nType 0 in binary\r\n"
      "Stopping...\r\n",
      screen_);
}

TEST_F(TerminalGame, QuotesKeysAsTheTerminalEchoedThem) {
  // Each line is typed, echoed by the terminal, and quoted by the game.
  const struct {
    std::string_view name;
    std::string keys;
    std::string_view echoed;  // what the terminal shows as they are typed
    std::string_view quoted;  // what the game shows of them
  } lines[] = {
      {"Up-arrow", "\x1B[A", "^[[A", "^[[A"},
      {"Home", "\x1B[H", "^[[H", "^[[H"},
      {"a screen clear", "\x1B[H\x1B[2J", "^[[H^[[2J", "^[[H^[[2J"},
      {"a title set", "\x1B]0;velmora\x07", "^[]0;velmora^G", "^[]0;velmora^G"},
      {"a lone ESC", "\x1B", "^[", "^["},
      {"NUL", "a\0b"s, "a^@b", "a^@b"},
      {"a tab", "a\tb", "a\tb", "a\tb"},
      // The terminal echoes a C1 control as it is, and acts on it; the game
      // shows its 7-bit form.
      {"CSI, a C1 control", "\xC2\x9B\x41", "\xC2\x9B\x41", "^[[A"},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(std::string(line.name));
    screen_.clear();
    type(line.keys + "\n");
    EXPECT_TRUE(shows("not a number!\r\n"));
    EXPECT_EQ(std::string(line.echoed) + "\r\n" + std::string(line.quoted) +
                  "\r\n is not a number!\r\n",
              screen_);
  }
  screen_.clear();
  type("q\n");
  EXPECT_TRUE(shows("Stopping...\r\n"));
  EXPECT_EQ("q\r\nStopping...\r\n", screen_);
  EXPECT_EQ(0, wait_for_end().exit_status);
}

// Lines of control characters, and how a complaint shows each on a
// terminal and on a pipe.
struct shown_line {
  std::string line;
  std::string on_terminal;  // as the terminal receives it, CR LF for LF
  std::string on_pipe;
};

const shown_line control_lines[] = {
    // An escape sequence, DEL, BEL and BS, NUL.
    {"\x1B[31mred\n", "^[[31mred\r\n", "\x1B[31mred\n"},
    {"x\x7F\n", "x^?\r\n", "x\x7F\n"},
    {"\a\b\n", "^G^H\r\n", "\a\b\n"},
    {"\0\n"s, "^@\r\n", "\0\n"s},
    // CSI, a C1 control, and NEL, one of white space, inside a line.
    {"\xC2\x9B\x32J\n", "^[[2J\r\n", "\xC2\x9B\x32J\n"},
    {"a\xC2\x85z\n", "a^[Ez\r\n", "a\xC2\x85z\n"},
    // CR before LF; ill-formed UTF-8 and ESC.
    {"x\r\n", "x^M\r\n", "x\r\n"},
    {"\xFF\x1B\n", "\xEF\xBF\xBD^[\r\n", "\xEF\xBF\xBD\x1B\n"},
    // CR at the end of the input, without a line feed.
    {"abc\r", "abc^M", "abc\r"},
};

// The game at its limit prompt with every control line on standard input.
std::string control_input() {
  std::string input;
  for (const shown_line& sample : control_lines) {
    input += sample.line;
  }
  return input;
}

TEST(Terminal, ShowsControlCharactersOfPipedLinesInCaretNotation) {
  // Standard input and output are pipes, standard error the terminal.
  if (const auto why = cannot_run(test_need::pseudo_terminal)) {
    GTEST_SKIP() << *why;
  }
  std::optional<terminal_game> terminal =
      start_on_terminal({.in = false, .out = false});
  ASSERT_TRUE(terminal);
  std::string expected;
  for (const shown_line& sample : control_lines) {
    expected += sample.on_terminal + " is not a number!\r\n";
  }
  const auto deadline = clock_type::now() + std::chrono::seconds(60);
  const child_outcome outcome =
      finish(terminal->game, control_input(), deadline);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(welcome + stopping, outcome.out);
  std::string screen;
  EXPECT_TRUE(read_until(terminal->master.get(), screen, expected, deadline));
  EXPECT_EQ(expected, screen);
}

TEST(Terminal, QuotesTheSameLinesOnAPipeByteForByte) {
  std::string err;
  for (const shown_line& sample : control_lines) {
    err += sample.on_pipe + not_a_number;
  }
  expect_session(
      {"control lines on a pipe", control_input(), welcome + stopping, err});
}

}  // namespace
