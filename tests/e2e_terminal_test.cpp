// SPDX-License-Identifier: MIT
// The game on a pseudo-terminal, as a player at a keyboard meets it: the
// terminal echoes what is typed, Ctrl-D ends the input, Ctrl-C the game, and
// a line quoted back shows what the terminal showed when it was typed,
// whatever keys made it, and what it showed nothing of by its code point.
// Lines from a pipe quoted onto a terminal cannot act on it either, and a
// pipe gets them as they are. A complaint of up to PIPE_BUF bytes reaches
// the terminal in one write, as it reaches a pipe.
#include <limits.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_process.h"
#include "game_texts.h"
#include "message_writes.h"
#include "same_text.h"
#include "session_checks.h"
#include "skip_unless.h"
#include "temporary_file.h"
#include "terminal_screen.h"

namespace {

using namespace std::string_literals;

// The screen at the first question.
const std::string first_question = on_screen(welcome + "1\n" + zero_question);

// A game whose three streams are one pseudo-terminal, its controlling
// terminal, as a player's are, typed at through the terminal's master: each
// test starts at the first question, with an upward limit of 1.
class TerminalGame : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS(test_need::pseudo_terminal);
    ASSERT_NO_FATAL_FAILURE(start_at_the_first_question());
  }

  // Starts a new game in place of the one before, the screen cleared. A
  // game that does not reach its first question fails the test fatally:
  // callers stop with ASSERT_NO_FATAL_FAILURE.
  void start_at_the_first_question() {
    terminal_.reset();
    screen_.clear();
    std::optional<terminal_game> started = start_on_terminal();
    ASSERT_TRUE(started) << "no pseudo-terminal";
    terminal_.emplace(std::move(*started));
    ASSERT_TRUE(shows("numbers:\r\n")) << screen_;
    ASSERT_TRUE(type("1\n"));
    ASSERT_TRUE(shows(on_screen(zero_question))) << screen_;
  }

  // Types `keys` at the terminal. Fails the test, and returns false, when
  // the terminal does not take them whole.
  bool type(std::string_view keys) const {
    const ssize_t written = ::write(master(), keys.data(), keys.size());
    EXPECT_EQ(static_cast<ssize_t>(keys.size()), written)
        << "the terminal did not take " << testing::PrintToString(keys);
    return written == static_cast<ssize_t>(keys.size());
  }
  // Reads the screen until it shows `wanted`, in time.
  bool shows(std::string_view wanted) {
    return read_until(master(), screen_, wanted, deadline_) ==
           read_result::found;
  }
  child_outcome wait_for_end() {
    return terminal_ ? finish(terminal_->game, "", deadline_) : child_outcome{};
  }

  // The terminal's master, and the game's process ID: -1 when there is no
  // game, whose calls then fail.
  int master() const { return terminal_ ? terminal_->master.get() : -1; }
  pid_t game() const { return terminal_ ? terminal_->game.pid : -1; }

  std::string screen_;  // what the terminal received, from the start

 private:
  std::optional<terminal_game> terminal_;
  clock_type::time_point deadline_ = clock_type::now() + hang_limit;
};

TEST_F(TerminalGame, PlaysAndStopsAtControlD) {
  type("abc\n");
  EXPECT_TRUE(shows("not a number!\r\n"));
  type("0\n");
  EXPECT_TRUE(shows("is 0!\r\nType 0 in binary\r\n"));
  type("\x04");  // Ctrl-D at the start of a line
  EXPECT_TRUE(shows(on_screen(stopping)));
  EXPECT_EQ(0, wait_for_end().exit_status);
  EXPECT_EQ(first_question + on_screen("abc\nabc\n" + not_a_number + "0\n" +
                                       zero_right + zero_question + stopping),
            screen_);
}

TEST_F(TerminalGame, QuotesKeysAsTheTerminalEchoedThem) {
  // Each line is typed, echoed by the terminal, and quoted by the game.
  const struct {
    std::string_view name;
    std::string keys;
    std::string_view echoed;  // what the terminal shows as they are typed
    std::string_view quoted;  // what the game quotes of them
  } lines[] = {
      {"Up-arrow", "\x1B[A", "^[[A", "^[[A"},
      {"Home", "\x1B[H", "^[[H", "^[[H"},
      {"a screen clear", "\x1B[H\x1B[2J", "^[[H^[[2J", "^[[H^[[2J"},
      {"a title set", "\x1B]0;velmora\x07", "^[]0;velmora^G", "^[]0;velmora^G"},
      {"a lone ESC", "\x1B", "^[", "^["},
      {"NUL", "a\0b"s, "a^@b", "a^@b"},
      {"a tab", "a\tb", "a\tb", "a\tb"},
      // The terminal echoes a C1 control as it is, and acts on it; the game
      // quotes its 7-bit form.
      {"CSI, a C1 control", "\xC2\x9B\x41", "\xC2\x9B\x41", "^[[A"},
      // The terminal echoes what it draws as nothing as it is; the game
      // shows it: an unassigned code point, a mark with nothing to go on,
      // and one after a control.
      {"an unassigned code point",
       "1\u0378"
       "6",
       "1\u0378"
       "6",
       "1<U+0378>6"},
      {"a mark opening the line", "\u0301", "\u0301", "<U+0301>"},
      {"a mark after a control", "\x01\u0301", "^A\u0301", "^A<U+0301>"},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(std::string(line.name));
    screen_.clear();
    type(line.keys + "\n");
    EXPECT_TRUE(shows("not a number!\r\n"));
    EXPECT_EQ(std::string(line.echoed) + "\r\n" +
                  on_screen(std::string(line.quoted) + "\n" + not_a_number),
              screen_);
  }
  screen_.clear();
  type("q\n");
  EXPECT_TRUE(shows(on_screen(stopping)));
  EXPECT_EQ(on_screen("q\n" + stopping), screen_);
  EXPECT_EQ(0, wait_for_end().exit_status);
}

TEST_F(TerminalGame, EndsAtOnceAtControlC) {
  // The game is in the terminal's foreground process group, which the
  // terminal's signals reach: Ctrl-C ends it by SIGINT, with no
  // "Stopping...".
  EXPECT_EQ(game(), ::tcgetpgrp(master()));
  type("\x03");
  const child_outcome outcome = wait_for_end();
  EXPECT_EQ(SIGINT, outcome.signal);
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_TRUE(shows("^C"));
  EXPECT_EQ(read_result::deadline_passed,
            read_until(master(), screen_, "Stopping",
                       clock_type::now() + std::chrono::milliseconds(200)));
  EXPECT_EQ(first_question + "^C", screen_);
}

TEST_F(TerminalGame, StartsAMessageOnALineOfItsOwnAfterALineEndedWithoutEnter) {
  // Ctrl-D after some keys ends the line there, without a line feed, and a
  // second one ends the input; the game's next message starts on a line of
  // its own, not after the echo.
  const struct {
    std::string_view name;
    std::string keys;
    std::string screen;
  } cases[] = {
      {"a complaint", "abc\x04\x04",
       on_screen("abc\nabc" + not_a_number + stopping)},
      {"a wrong answer's verdict", "1\x04\x04",
       on_screen("1\n" + zero_wrong + zero_question + stopping)},
      {"a right answer's verdict", "0\x04\x04",
       on_screen("0\n" + zero_right + zero_question + stopping)},
      {"the stop message", "q\x04\x04", on_screen("q\n" + stopping)},
      // A line in two pieces that ends with Enter is as any other.
      {"a line ended by Enter after Ctrl-D", "ab\x04\x63\n\x04",
       on_screen("abc\nabc\n" + not_a_number + stopping)},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    if (&sample != &cases[0]) {
      ASSERT_NO_FATAL_FAILURE(start_at_the_first_question());
    }
    type(sample.keys);
    EXPECT_TRUE(shows(on_screen(stopping)));
    EXPECT_EQ(0, wait_for_end().exit_status);
    EXPECT_EQ(first_question + sample.screen, screen_);
  }
}

TEST(Terminal, AddsNoLineFeedToAMessageOnAPipe) {
  // Standard input and error are the terminal, standard output a pipe: the
  // verdict after a line ended without Enter goes to the pipe as it is.
  SKIP_UNLESS(test_need::pseudo_terminal);
  std::optional<terminal_game> terminal = start_on_terminal({.out = false});
  ASSERT_TRUE(terminal);
  const auto deadline = clock_type::now() + hang_limit;
  const std::string keys = "1\n1\x04\x04";
  ASSERT_EQ(static_cast<ssize_t>(keys.size()),
            ::write(terminal->master.get(), keys.data(), keys.size()));
  const child_outcome outcome = finish(terminal->game, "", deadline);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(welcome + zero_question + zero_wrong + zero_question + stopping,
            outcome.out);
  std::string screen;
  EXPECT_EQ(read_result::found,
            read_until(terminal->master.get(), screen, "1\r\n1", deadline));
  EXPECT_EQ(read_result::deadline_passed,
            read_until(terminal->master.get(), screen, "1\r\n1\r\n",
                       clock_type::now() + std::chrono::milliseconds(200)));
  EXPECT_EQ("1\r\n1", screen);
}

// Lines, and how a complaint quotes each on a terminal and on a pipe.
struct quoted_line {
  std::string line;
  std::string on_terminal;  // as the terminal receives it, CR LF for LF
  std::string on_pipe;
};

// Lines of control characters.
const quoted_line control_lines[] = {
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

// Lines of characters that a terminal draws as nothing, or acts on, and the
// plain characters beside them: the first begins the input with a byte
// order mark.
const quoted_line invisible_lines[] = {
    {"\uFEFF16\n", "<U+FEFF>16\r\n", "\uFEFF16\n"},
    // A zero-width space inside an answer; a soft hyphen.
    {"1\u200B01\n", "1<U+200B>01\r\n", "1\u200B01\n"},
    {"1\u00AD0\n", "1<U+00AD>0\r\n", "1\u00AD0\n"},
    // A right-to-left override, which would turn the rest around.
    {"abc\u202Edef\n", "abc<U+202E>def\r\n", "abc\u202Edef\n"},
    // The line and the paragraph separators.
    {"a\u2028b\u2029c\n", "a<U+2028>b<U+2029>c\r\n", "a\u2028b\u2029c\n"},
    // Format characters above U+FFFF: a language tag and its end, the
    // longest form.
    {"\U000E0001x\U000E007F\n", "<U+E0001>x<U+E007F>\r\n",
     "\U000E0001x\U000E007F\n"},
    // Plain characters, quoted as they are, beside a format character and a
    // control.
    {"\u00E9\u4E2D\U0001F600\n", "\u00E9\u4E2D\U0001F600\r\n",
     "\u00E9\u4E2D\U0001F600\n"},
    {"\u00E9\u200D\u4E2D\x1B\U0001F600\n",
     "\u00E9<U+200D>\u4E2D^[\U0001F600\r\n",
     "\u00E9\u200D\u4E2D\x1B\U0001F600\n"},
    // Ill-formed UTF-8 beside a format character.
    {"\xE2\x80\u2060\n", "\uFFFD<U+2060>\r\n", "\uFFFD\u2060\n"},
    // Default-ignorable characters that are not format characters, inside
    // an answer: the combining grapheme joiner, and the variation selector
    // that asks for an emoji's picture, which also follows an emoji.
    {"1\u034F01\n", "1<U+034F>01\r\n", "1\u034F01\n"},
    {"1\uFE0F0\n", "1<U+FE0F>0\r\n", "1\uFE0F0\n"},
    {"\U0001F600\uFE0F\n", "\U0001F600<U+FE0F>\r\n", "\U0001F600\uFE0F\n"},
    // Code points that Unicode 15.0 leaves unassigned, noncharacters among
    // them, the last with six digits.
    {"1\u0378"
     "6\n",
     "1<U+0378>6\r\n",
     "1\u0378"
     "6\n"},
    {"\uFFFE\U0001FFFE\U0010FFFF\n", "<U+FFFE><U+1FFFE><U+10FFFF>\r\n",
     "\uFFFE\U0001FFFE\U0010FFFF\n"},
    // Marks with nothing to go on: opening the line, after a control, after
    // a form of the game's own, and after a tab; a mark on a letter, and an
    // emoji's joiner, which stays shown.
    {"\u0301\u20DD\n", "<U+0301><U+20DD>\r\n", "\u0301\u20DD\n"},
    {"\u0E31\u0E01\u0E31\n", "<U+0E31>\u0E01\u0E31\r\n",
     "\u0E31\u0E01\u0E31\n"},
    {"\x01\u0301\n", "^A<U+0301>\r\n", "\x01\u0301\n"},
    {"\u200B\u0301\n", "<U+200B><U+0301>\r\n", "\u200B\u0301\n"},
    {"\t\u0301e\u0301\n", "\t<U+0301>e\u0301\r\n", "\t\u0301e\u0301\n"},
    {"\U0001F468\u200D\U0001F469\n", "\U0001F468<U+200D>\U0001F469\r\n",
     "\U0001F468\u200D\U0001F469\n"},
    // Hangul vowels and trailing consonants with nothing to join, opening
    // the line, and joining a syllable; private use, which stays as it is.
    {"\u1161\u11A8\n", "<U+1161><U+11A8>\r\n", "\u1161\u11A8\n"},
    {"\u1100\u1161\u11A8\uAC00\u11A8\n", "\u1100\u1161\u11A8\uAC00\u11A8\r\n",
     "\u1100\u1161\u11A8\uAC00\u11A8\n"},
    {"\uE000\U0010FFFD\n", "\uE000\U0010FFFD\r\n", "\uE000\U0010FFFD\n"},
};

// Lines of a complaint longer than PIPE_BUF bytes, quoted in pieces: a mark
// that starts the second piece goes on a letter that ends the first, and is
// shown after a form that ends it, as in a line written whole.
const quoted_line piece_lines[] = {
    {std::string(PIPE_BUF - 1, 'e') + "\u0301\n",
     std::string(PIPE_BUF - 1, 'e') + "\u0301\r\n",
     std::string(PIPE_BUF - 1, 'e') + "\u0301\n"},
    {std::string(PIPE_BUF - 8, 'x') + "\u200B\u0301\n",
     std::string(PIPE_BUF - 8, 'x') + "<U+200B><U+0301>\r\n",
     std::string(PIPE_BUF - 8, 'x') + "\u200B\u0301\n"},
};

// The lines of `table`, one after the other, as the input of a game that
// stays at its limit prompt.
std::string input_of(std::span<const quoted_line> table) {
  std::string input;
  for (const quoted_line& sample : table) {
    input += sample.line;
  }
  return input;
}

// Plays `table` with standard input and output pipes and standard error
// the terminal, and checks the terminal's screen.
void expect_quoted_on_a_terminal(std::span<const quoted_line> table) {
  std::optional<terminal_game> terminal =
      start_on_terminal({.in = false, .out = false});
  ASSERT_TRUE(terminal);
  std::string expected;
  for (const quoted_line& sample : table) {
    expected += sample.on_terminal + on_screen(not_a_number);
  }
  // The input fits in its pipe; the screen, which may hold less than the
  // complaints, is read as the game writes them.
  const auto deadline = clock_type::now() + hang_limit;
  const std::string input = input_of(table);
  unique_fd& to_game = terminal->game.to_stdin;
  EXPECT_EQ(static_cast<ssize_t>(input.size()),
            ::write(to_game.get(), input.data(), input.size()));
  to_game.reset();
  std::string screen;
  EXPECT_EQ(read_result::found,
            read_until(terminal->master.get(), screen, expected, deadline));
  const child_outcome outcome = finish(terminal->game, "", deadline);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(welcome + stopping, outcome.out);
  EXPECT_TRUE(same_text(expected, screen)) << "the screen";
}

// Plays `table` on pipes, and checks standard error byte for byte.
void expect_quoted_on_a_pipe(std::span<const quoted_line> table) {
  std::string err;
  for (const quoted_line& sample : table) {
    err += sample.on_pipe + not_a_number;
  }
  expect_session({"on a pipe", input_of(table), welcome + stopping, err});
}

TEST(Terminal, QuotesControlCharactersOfPipedLinesInCaretNotation) {
  SKIP_UNLESS(test_need::pseudo_terminal);
  expect_quoted_on_a_terminal(control_lines);
}

TEST(Terminal, QuotesTheSameLinesOnAPipeByteForByte) {
  expect_quoted_on_a_pipe(control_lines);
}

TEST(Terminal, QuotesCharactersThatShowNothingByTheirCodePoints) {
  SKIP_UNLESS(test_need::pseudo_terminal);
  expect_quoted_on_a_terminal(invisible_lines);
}

TEST(Terminal, QuotesCharactersThatShowNothingOnAPipeAsTheyAre) {
  expect_quoted_on_a_pipe(invisible_lines);
}

TEST(Terminal, QuotesALongLineInPiecesAsOneText) {
  SKIP_UNLESS(test_need::pseudo_terminal);
  expect_quoted_on_a_terminal(piece_lines);
}

TEST(Terminal, QuotesTheSameLongLinesOnAPipeAsTheyAre) {
  expect_quoted_on_a_pipe(piece_lines);
}

// The sizes of the writes to standard error in `trace`, the output of
// strace -f: each line "PID write(2, ...) = SIZE" or "PID writev(2, ...) =
// SIZE", the process ID padded with spaces.
std::vector<std::size_t> writes_to_standard_error(const std::string& trace) {
  std::istringstream calls(trace);
  std::vector<std::size_t> sizes;
  for (std::string call; std::getline(calls, call);) {
    const std::size_t name = call.find_first_not_of("0123456789 ");
    const std::size_t result = call.rfind(") = ");
    const std::string_view called =
        name == std::string::npos ? "" : std::string_view(call).substr(name);
    if (result != std::string::npos &&
        (called.starts_with("write(2, ") || called.starts_with("writev(2, "))) {
      sizes.push_back(std::stoul(call.substr(result + 4)));
    }
  }
  return sizes;
}

TEST(Terminal, WritesAComplaintOfUpToPipeBufBytesInOneWrite) {
  // As on a pipe, a complaint of up to PIPE_BUF bytes leaves in one write.
  // Any complaint is quoted a piece of at most PIPE_BUF bytes at a time,
  // each in one write, the last with the suffix: a complaint whose quoted
  // line takes at most PIPE_BUF bytes leaves in one write, a longer one in
  // pieces, the last of which carries the suffix whole. Each line ends with
  // a character of four bytes; strace counts the writes.
  SKIP_UNLESS(test_need::pseudo_terminal, test_need::strace);
  const std::size_t longest_in_one_write = PIPE_BUF + not_a_number.size();
  const junk_line lines[] = {line_of_complaint_size(PIPE_BUF - 1),
                             line_of_complaint_size(PIPE_BUF),
                             line_of_complaint_size(PIPE_BUF + 1),
                             line_of_complaint_size(longest_in_one_write),
                             line_of_complaint_size(longest_in_one_write + 1)};
  std::string input;
  std::string expected;
  std::vector<expected_writes> writes;
  for (const junk_line& line : lines) {
    input += line.line;
    expected += on_screen(line.complaint);
    writes.push_back(
        {.size = line.complaint.size(),
         .in_one_write = line.complaint.size() <= longest_in_one_write,
         .suffix = not_a_number.size()});
  }
  const temporary_file trace;
  std::optional<terminal_game> terminal = start_on_terminal(
      {.in = false,
       .out = false,
       .prefix = under_strace({"-e", "trace=write,writev", "-e", "signal=none"},
                              trace.path())});
  ASSERT_TRUE(terminal);
  // The input fits in its pipe; the screen, which holds less than the
  // complaints, is read as the game writes them.
  const auto deadline = clock_type::now() + hang_limit;
  unique_fd& to_game = terminal->game.to_stdin;
  ASSERT_EQ(static_cast<ssize_t>(input.size()),
            ::write(to_game.get(), input.data(), input.size()));
  to_game.reset();
  std::string screen;
  EXPECT_EQ(read_result::found,
            read_until(terminal->master.get(), screen, expected, deadline));
  const child_outcome outcome = finish(terminal->game, "", deadline);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(welcome + stopping, outcome.out);
  EXPECT_TRUE(same_text(expected, screen)) << "the screen";
  expect_writes(writes_to_standard_error(trace.contents()), writes);
}

}  // namespace
