// SPDX-License-Identifier: MIT
// Standard streams that a parent process left non-blocking, and readers that
// take the game's output late or a little at a time: the game waits for each
// stream, without spending time on the wait, goes on after every short
// write, and loses nothing.
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "child_process.h"
#include "game_texts.h"
#include "same_text.h"
#include "session_checks.h"
#include "skip_unless.h"
#include "terminal_screen.h"

namespace {

// Lines whose complaints are far longer than a pipe holds: valid ones, which
// leave from where they lie, and invalid ones, quoted a piece at a time.
// One complaint is 65,535 bytes, one byte short of a whole pipe.
session_case long_complaints() {
  session_case game{"", "1\n", welcome + zero_question, ""};
  const std::string valid(200'000, 'v');
  const std::string invalid = "i" + std::string(50'000, '\xFF') + "i";
  const std::string quoted =
      "i" + repeated(replacement_character, 50'000) + "i";
  const std::string almost_a_pipe(65'535 - 1 - not_a_number.size(), 'p');
  const std::string round_in =
      valid + "\n" + invalid + "\n" + almost_a_pipe + "\n" + invalid + "\n0\n";
  const std::string round_err = valid + "\n" + not_a_number + quoted + "\n" +
                                not_a_number + almost_a_pipe + "\n" +
                                not_a_number + quoted + "\n" + not_a_number;
  for (int round = 0; round < 4; ++round) {
    game.input += round_in;
    game.err += round_err;
    game.out += zero_right;
    game.out += zero_question;
  }
  game.input += "q\n";
  game.out += stopping;
  return game;
}

// Valid complaints whose lengths meet the end of an empty pipe of
// `pipe_size` bytes that nobody reads yet: a first that passes it by 12
// bytes, so that the first write ends inside its suffix; or a first a byte
// short of it, so that the pipe takes a single byte of the next (Linux adds
// to a pipe's last page only the part of a write beyond whole pages: here
// one byte).
session_case complaints_at_the_end_of_a_pipe(std::size_t pipe_size,
                                             bool a_byte_short) {
  constexpr std::size_t page = 4096;
  session_case game{"", "1\n", welcome + zero_question, ""};
  const std::size_t first_complaint =
      a_byte_short ? pipe_size - 1 : pipe_size + 12;
  const std::size_t next_complaint = (2 * page) + 1;
  for (const std::size_t complaint : {first_complaint, next_complaint}) {
    const std::string line =
        std::string(complaint - not_a_number.size() - 1, 'c') + "\n";
    game.input += line;
    game.err += line;
    game.err += not_a_number;
  }
  game.input += "0\nq\n";
  game.out += zero_right + zero_question + stopping;
  return game;
}

TEST(NonBlocking, LosesNothingOnPipesThatAreNotReady) {
  const session_case answers = many_lines(10, 20'000);
  const session_case complaints = many_lines(20'000, 10);
  const session_case both = many_lines(20'000, 20'000);
  const session_case long_lines = long_complaints();
  constexpr std::size_t default_pipe = 65'536;
  const session_case past_a_pipe =
      complaints_at_the_end_of_a_pipe(default_pipe, false);
  const session_case short_of_a_pipe =
      complaints_at_the_end_of_a_pipe(default_pipe, true);
  const session_case past_a_page = complaints_at_the_end_of_a_pipe(4096, false);
  const session_case short_of_a_page =
      complaints_at_the_end_of_a_pipe(4096, true);
  const stream_plan late{.nonblocking = true};
  // A pipe of one page: each long complaint leaves in many short writes.
  const stream_plan small{.nonblocking = true, .pipe_size = 4096};
  const struct {
    std::string_view name;
    child_plan plan;
    const session_case& game;
  } cases[] = {
      {"standard input", child_plan{.in = late}, answers},
      {"standard output", child_plan{.out = late}, answers},
      {"standard error", child_plan{.err = late}, complaints},
      {"all three", child_plan{.in = late, .out = late, .err = late}, both},
      {"standard error, long complaints", child_plan{.err = late}, long_lines},
      {"standard error, long complaints, a small pipe",
       child_plan{.err = small}, long_lines},
      {"all three, long complaints, small pipes",
       child_plan{.in = small, .out = small, .err = small}, long_lines},
      {"standard error, a write that ends inside a complaint's suffix",
       child_plan{.err = late}, past_a_pipe},
      {"standard error, a write that takes one byte", child_plan{.err = late},
       short_of_a_pipe},
      {"standard error, a small pipe, a write that ends inside a suffix",
       child_plan{.err = small}, past_a_page},
      {"standard error, a small pipe, a write that takes one byte",
       child_plan{.err = small}, short_of_a_page},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    child_process child = start_velmora(sample.plan);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const child_outcome outcome = finish(
        child, sample.game.input, clock_type::now() + std::chrono::seconds(120),
        std::chrono::milliseconds(300));
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(0, outcome.exit_status);
    EXPECT_TRUE(same_text(sample.game.out, outcome.out))
        << "standard output; standard error: " << outcome.err.substr(0, 200);
    EXPECT_TRUE(same_text(sample.game.err, outcome.err)) << "standard error";
  }
}

TEST(NonBlocking, WaitsForATerminalThatIsNotReady) {
  SKIP_UNLESS(test_need::pseudo_terminal);
  // Without echo the screen holds only what the game writes, in the order
  // it writes it, so it can be checked byte for byte.
  std::optional<terminal_game> terminal =
      start_on_terminal({.echo = false, .nonblocking = true});
  ASSERT_TRUE(terminal);
  const int master = terminal->master.get();
  const auto deadline = clock_type::now() + std::chrono::seconds(120);

  std::string screen;
  EXPECT_EQ(read_result::found,
            read_until(master, screen, "numbers:\r\n", deadline));
  // The game waits at an empty terminal before the player types.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(2, ::write(master, "1\n", 2));
  std::string expected = welcome + zero_question;
  constexpr int bursts = 3;
  for (int round = 0; round < bursts; ++round) {
    std::string burst;
    // Less than a terminal's line buffer of input, more than it holds of
    // output: the game finds the terminal full before the player reads.
    for (int answer = 0; answer < 1900; ++answer) {
      burst += answer % 100 == 0 ? "x\n" : "0\n";
      expected +=
          answer % 100 == 0 ? "x\n" + not_a_number : zero_right + zero_question;
    }
    const std::string last = "end" + std::to_string(round) + "\n";
    burst += last;
    expected += last + not_a_number;
    ASSERT_EQ(static_cast<ssize_t>(burst.size()),
              ::write(master, burst.data(), burst.size()));
    // The player looks away while the game writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(
        read_result::found,
        read_until(master, screen, on_screen(last + " is not"), deadline));
  }
  ASSERT_EQ(2, ::write(master, "q\n", 2));
  expected += stopping;
  EXPECT_EQ(read_result::found,
            read_until(master, screen, on_screen(stopping), deadline));
  const child_outcome outcome = finish(terminal->game, "", deadline);
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_TRUE(same_text(on_screen(expected), screen)) << "the screen";
}

// The CPU time, user and system, that the test's children have taken so far,
// those that ended and were waited for.
std::chrono::duration<double> children_cpu_time() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) +
           (static_cast<double>(time.tv_usec) / 1e6);
  };
  return std::chrono::duration<double>(seconds(usage.ru_utime) +
                                       seconds(usage.ru_stime));
}

TEST(NonBlocking, SpendsNoTimeWaitingForAStreamThatIsNotReady) {
  // The game sleeps in poll while a stream is not ready: an input that has
  // nothing yet, an output whose reader looks away. A wait that spun would
  // take as much CPU time as it waits; the game takes less than a quarter.
  // The bound only tells a spin from a sleep, and is no speed goal.
  SKIP_UNLESS(test_need::no_wrapper);
  constexpr std::chrono::seconds waited(2);
  const struct {
    std::string_view name;
    child_plan plan;
    std::string input;
    std::chrono::milliseconds input_after;
    std::chrono::milliseconds read_delay;
  } cases[] = {
      {"an input that has nothing yet",
       {.in = {.nonblocking = true}},
       one_turn_input,
       waited,
       {}},
      {"an output whose reader looks away",
       {.out = {.nonblocking = true, .pipe_size = 4096}},
       "1\n" + repeated("0\n", 2000) + "q\n",
       {},
       waited},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    const auto before = children_cpu_time();
    child_process child = start_velmora(sample.plan);
    std::this_thread::sleep_for(sample.input_after);
    const child_outcome outcome = finish(
        child, sample.input, clock_type::now() + hang_limit, sample.read_delay);
    EXPECT_EQ(0, outcome.exit_status);
    const auto spent = children_cpu_time() - before;
    EXPECT_LT(spent.count(),
              0.25 * std::chrono::duration<double>(waited).count())
        << "the game took " << spent.count() << " s of CPU time";
  }
}

}  // namespace
