// SPDX-License-Identifier: MIT
// Faults of the standard streams and of the system: each ends the game by
// itself with status 1 and the right words on standard error, or, where the
// game can go on, is retried or ignored without a trace.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "game_texts.h"
#include "interactive_game.h"
#include "session_checks.h"
#include "skip_unless.h"
#include "temporary_file.h"

namespace {

// A standard stream the game cannot use, and what the game says about it.
struct stream_fault {
  std::string_view name;
  child_plan plan;
  std::string out;  // only a pipe is read
  std::string err;
};

// Plays a short game with each fault, which must end it with status 1.
void expect_stream_faults(std::span<const stream_fault> cases) {
  for (const stream_fault& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    const child_outcome outcome =
        run_velmora(one_turn_input, sample.plan, hang_limit);
    EXPECT_EQ(sample.out, outcome.out);
    expect_failure(outcome, sample.err);
  }
}

const std::string no_space =
    "velmora: cannot write standard output: No space left on device\n";

TEST(Faults, FailsWhenAStandardStreamCannotBeUsed) {
  const stream_fault cases[] = {
      {"standard output full",
       {.out = stream_plan::file("/dev/full", O_WRONLY)},
       "",
       no_space},
      {"standard input a directory",
       {.in = stream_plan::file(".", O_RDONLY | O_DIRECTORY)},
       welcome,
       "velmora: cannot read standard input: Is a directory\n"},
  };
  expect_stream_faults(cases);
}

TEST(Faults, FailsWhenAStandardStreamIsClosed) {
  SKIP_UNLESS(test_need::own_descriptors);
  const stream_fault cases[] = {
      {"standard output closed",
       {.out = stream_plan::closed()},
       "",
       "velmora: cannot write standard output: Bad file descriptor\n"},
      {"standard input closed",
       {.in = stream_plan::closed()},
       welcome,
       "velmora: cannot read standard input: Bad file descriptor\n"},
  };
  expect_stream_faults(cases);
}

TEST(Faults, FailsWhenTheReaderOfStandardOutputGoesAway) {
  // The reader goes away in the middle of a game, and answers keep coming.
  interactive_game game;
  game.next_line();
  game.next_line();
  game.send("1\n");
  EXPECT_EQ(zero_question, game.next_line());
  game.send("0\n");
  EXPECT_EQ(zero_right, game.next_line());
  EXPECT_EQ(zero_question, game.next_line());
  game.child().from_stdout.reset();
  const child_outcome outcome = finish(game.child(), repeated("0\n", 100'000),
                                       clock_type::now() + hang_limit);
  expect_failure(outcome,
                 "velmora: cannot write standard output: Broken pipe\n");
}

TEST(Faults, PlaysOnWhenStandardErrorIsClosed) {
  SKIP_UNLESS(test_need::own_descriptors);
  const child_outcome outcome = run_velmora(
      "0\n1\nabc\n0\nq\n", {.err = stream_plan::closed()}, hang_limit);
  expect_ended(outcome, 0, "");
  EXPECT_EQ(one_turn_output, outcome.out);
}

TEST(Faults, FailsWhenStandardOutputReachesTheFileSizeLimit) {
  SKIP_UNLESS(test_need::no_coverage_build);
  const temporary_file output;
  const child_outcome outcome =
      run_velmora("1\n" + repeated("0\n", 10) + "q\n",
                  {.out = stream_plan::file(output.path(), O_WRONLY | O_TRUNC),
                   .file_size_limit = 200},
                  hang_limit);
  expect_failure(outcome,
                 "velmora: cannot write standard output: File too large\n");
}

// Checks that strace, whose output is `trace`, made at least one call end
// as it was told: a game that plays on would pass as well if it never made
// the call. Otherwise the test fails, and goes on.
void expect_injected(const temporary_file& trace) {
  const std::string calls = trace.contents();
  if (calls.find(" (INJECTED)") == std::string::npos) {
    ADD_FAILURE() << "strace made no call end as it was told (no \" "
                     "(INJECTED)\" in its trace); it traced:\n"
                  << calls.substr(0, 2000);
  }
}

// The number, as strace counts the calls of a kind, of the getrandom call
// that seeds the game's engine: the one that asks for the most bytes, the
// engine's whole state. The C library's own calls, in the game and in what
// starts it, each ask for a few bytes (malloc's, and from glibc 2.41 on the
// vDSO's own reseeding), before it or after it. nullopt, with the test
// failed, when no call seeds it.
std::optional<int> seeding_call() {
  const temporary_file trace;
  const child_outcome traced = run_velmora(
      one_turn_input,
      {.prefix = under_strace({"-e", "trace=getrandom"}, trace.path())},
      hang_limit);
  EXPECT_EQ(0, traced.exit_status);
  std::istringstream calls(trace.contents());
  int number = 0;
  int seeding = 0;
  unsigned long most = 0;
  for (std::string call; std::getline(calls, call);) {
    // getrandom(BUFFER, SIZE, FLAGS) = RESULT, where BUFFER, the bytes
    // given, may hold anything: SIZE is read from the end.
    const std::size_t end = call.rfind(") = ");
    if (call.find("getrandom(") == std::string::npos ||
        end == std::string::npos) {
      continue;
    }
    ++number;
    const std::size_t flags = call.rfind(", ", end);
    const std::size_t size = call.rfind(", ", flags - 1);
    if (flags == std::string::npos || size == std::string::npos) {
      continue;
    }
    const unsigned long asked = std::stoul(call.substr(size + 2));
    if (asked > most) {
      most = asked;
      seeding = number;
    }
  }
  if (seeding == 0) {
    ADD_FAILURE() << "no call seeds the engine:\n" << trace.contents();
    return std::nullopt;
  }
  return seeding;
}

// Which of the game's standard streams is never ready: a pipe whose test's
// end is held idle, neither written nor read, until the game is over.
enum class idle_stream { none, in, out, err };

// The test's end of the child's pipe for `stream`, taken from the child so
// that finish() leaves it alone; none for idle_stream::none.
unique_fd take_idle_end(child_process& child, idle_stream stream) {
  switch (stream) {
    case idle_stream::none:
      break;
    case idle_stream::in:
      return std::move(child.to_stdin);
    case idle_stream::out:
      return std::move(child.from_stdout);
    case idle_stream::err:
      return std::move(child.from_stderr);
  }
  return {};
}

// A call that strace makes end as it says, and how the game must end.
struct call_fault {
  std::string_view name;
  std::vector<std::string> strace_options;
  child_plan streams{};  // the streams alone; the prefix is strace's
  idle_stream idle = idle_stream::none;
  std::string input = one_turn_input;  // where standard input is a pipe
  int exit_status = 1;
  std::string out{};  // where standard output is a pipe that is read
  // What the output file holds after the game, where the output is one.
  std::optional<std::string> written{};
  std::string err{};  // where standard error is a pipe that is read
};

TEST(Faults, EndsWellWhateverACallReturns) {
  // strace makes calls end as no ordinary stream makes them end, and as the
  // kernel should never end them; the game still ends with its whole
  // message and status 1, or plays on, and never reports success for a
  // failure nor spins.
  SKIP_UNLESS(test_need::strace);
  const std::optional<int> seeding_number = seeding_call();
  ASSERT_TRUE(seeding_number);
  const std::string seeding = std::to_string(*seeding_number);
  const std::string no_entropy =
      "velmora: cannot read the system's entropy: Input/output error\n";
  const std::string every_wait_fails = "inject=poll:error=EINVAL";
  // A file of input, with a rest after the stop word's line to be left,
  // and one of output. -P picks the calls on one of them alone, not those
  // of a sanitizer's runtime, which probes memory by writing to a pipe of
  // its own, nor those of gcov's, which seeks in its files at exit.
  const temporary_file input;
  std::ofstream(input.path(), std::ios::binary) << "1\n0\nq\nafter\n";
  const stream_plan from_file = stream_plan::file(input.path(), O_RDONLY);
  const temporary_file output;
  const stream_plan to_file =
      stream_plan::file(output.path(), O_WRONLY | O_TRUNC);
  // A pipe of one page, which the game finds full or empty at once.
  const stream_plan never_ready{.nonblocking = true, .pipe_size = 4096};
  const call_fault cases[] = {
      // The fatal line leaves in one writev of three pieces, "velmora: ",
      // the reason and "\n". strace takes 12 bytes of it without writing
      // them, so the next writev goes on from the 4th byte of the reason.
      {.name = "the fatal line's write ends past its first piece",
       .strace_options = {"-e", "trace=writev", "-e",
                          "inject=writev:retval=12:when=1"},
       .streams = {.out = stream_plan::file("/dev/full", O_WRONLY)},
       .err = no_space.substr(12)},
      // A write that takes nothing is taken for a full device.
      {.name = "the welcome's write takes nothing",
       .strace_options = {"-P", output.path(), "-e", "trace=write", "-e",
                          "inject=write:retval=0:when=1"},
       .streams = {.out = to_file},
       .written = "",
       .err = no_space},
      {.name = "every write takes nothing",
       .strace_options = {"-P", output.path(), "-e", "trace=write", "-e",
                          "inject=write:retval=0"},
       .streams = {.out = to_file},
       .written = "",
       .err = no_space},
      // Some file systems (NFS among them) report a failed write only when
      // the file is closed.
      {.name = "the last close of standard output fails",
       .strace_options = {"-P", output.path(), "-e", "trace=close", "-e",
                          "inject=close:error=EIO"},
       .streams = {.out = to_file},
       .written = one_turn_output,
       .err = "velmora: cannot write standard output: Input/output error\n"},
      // The engine is seeded from getrandom(2): an interrupted call is made
      // again, and a short one is followed by a call for the rest.
      {.name = "the entropy is interrupted three times",
       .strace_options = {"-e", "trace=getrandom", "-e",
                          "inject=getrandom:error=EINTR:when=" + seeding +
                              ".." + std::to_string(*seeding_number + 2)},
       .exit_status = 0,
       .out = one_turn_output},
      {.name = "the entropy gives a single byte",
       .strace_options = {"-e", "trace=getrandom", "-e",
                          "inject=getrandom:retval=1:when=" + seeding},
       .exit_status = 0,
       .out = one_turn_output},
      // Entropy that gives nothing is no entropy, and a failure ends the
      // game before its welcome.
      {.name = "the entropy gives nothing once",
       .strace_options = {"-e", "trace=getrandom", "-e",
                          "inject=getrandom:retval=0:when=" + seeding},
       .err = no_entropy},
      // After an interrupted call the error number is EINTR, and a call
      // that gives nothing leaves it so: nothing is still a failure, not an
      // interruption to retry. strace keeps one injection for each kind of
      // call, so the interrupted calls are those just before the seeding:
      // the checks of whether each stream is a terminal.
      {.name = "the entropy gives nothing right after an interrupted call",
       .strace_options = {"-e", "trace=ioctl,getrandom", "-e",
                          "inject=ioctl:error=EINTR", "-e",
                          "inject=getrandom:retval=0:when=" + seeding},
       .err = no_entropy},
      {.name = "the entropy gives nothing ever",
       .strace_options = {"-e", "trace=getrandom", "-e",
                          "inject=getrandom:retval=0"},
       .err = no_entropy},
      {.name = "the entropy fails",
       .strace_options = {"-e", "trace=getrandom", "-e",
                          "inject=getrandom:error=EIO"},
       .err = no_entropy},
      // A wait that ends with nothing ready, or is interrupted, is waited
      // again. A game that waits for its input finds none ready at first.
      {.name = "a wait for input ends with nothing ready",
       .strace_options = {"-e", "trace=poll", "-e",
                          "inject=poll:retval=0:when=1"},
       .streams = {.in = {.nonblocking = true}},
       .exit_status = 0,
       .out = one_turn_output},
      {.name = "a wait for input is interrupted three times",
       .strace_options = {"-e", "trace=poll", "-e",
                          "inject=poll:error=EINTR:when=1..3"},
       .streams = {.in = {.nonblocking = true}},
       .exit_status = 0,
       .out = one_turn_output},
      // A failed wait for a stream that is never ready: on standard input
      // and output that ends the game; on standard error the complaint is
      // lost and the game goes on. Enough turns and complaints to fill a
      // page.
      {.name = "every wait for standard input fails",
       .strace_options = {"-e", "trace=poll", "-e", every_wait_fails},
       .streams = {.in = never_ready},
       .idle = idle_stream::in,
       .input = "",
       .out = welcome,
       .err = "velmora: cannot read standard input: Invalid argument\n"},
      {.name = "every wait for standard output fails",
       .strace_options = {"-e", "trace=poll", "-e", every_wait_fails},
       .streams = {.out = never_ready},
       .idle = idle_stream::out,
       .input = "1\n" + repeated("0\n", 300) + "q\n",
       .err = "velmora: cannot write standard output: Invalid argument\n"},
      {.name = "every wait for standard error fails",
       .strace_options = {"-e", "trace=poll", "-e", every_wait_fails},
       .streams = {.err = never_ready},
       .idle = idle_stream::err,
       .input = "1\n" + repeated(std::string(100, 'x') + "\n", 100) + "0\nq\n",
       .exit_status = 0,
       .out = one_turn_output},
      // A character device answers every seek with offset 0.
      {.name = "the seek back lands at offset 0",
       .strace_options = {"-P", input.path(), "-e", "trace=lseek", "-e",
                          "inject=lseek:retval=0"},
       .streams = {.in = from_file},
       .exit_status = 0,
       .out = one_turn_output},
      // The game cannot leave its input past the stop word's line.
      {.name = "the seek back fails",
       .strace_options = {"-P", input.path(), "-e", "trace=lseek", "-e",
                          "inject=lseek:error=EIO"},
       .streams = {.in = from_file},
       .out = one_turn_output,
       .err = "velmora: cannot read standard input: Input/output error\n"},
  };
  for (const call_fault& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    const temporary_file trace;
    child_process child = start_velmora(
        {.in = sample.streams.in,
         .out = sample.streams.out,
         .err = sample.streams.err,
         .prefix = under_strace(sample.strace_options, trace.path())});
    const unique_fd idle = take_idle_end(child, sample.idle);
    // The input is written only once the game has had time to wait for it,
    // so that the rows on a wait for input find none ready at first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const child_outcome outcome =
        finish(child, sample.input, clock_type::now() + hang_limit);
    expect_ended(outcome, sample.exit_status, sample.err);
    EXPECT_EQ(sample.out, outcome.out);
    if (sample.written) {
      EXPECT_EQ(*sample.written, output.contents());
    }
    expect_injected(trace);
  }
}

TEST(Faults, RetriesEveryInterruptedCall) {
  // No signal handler is installed, so a call is seldom interrupted; strace
  // interrupts each kind three times in a row. Standard input, output and
  // error are files, so that -P picks the calls on one of them alone.
  SKIP_UNLESS(test_need::strace);
  const temporary_file input;
  const temporary_file output;
  const temporary_file errors;
  const std::string game = "0\n1\nx\n\xFF\n0\nq\n";
  // A one-piece message leaves by write, a complaint by writev.
  const std::string err = limit_too_low + "x\n" + not_a_number +
                          replacement_character + "\n" + not_a_number;
  const struct {
    std::string_view call;
    const std::string& path;  // the file whose calls are interrupted
  } cases[] = {
      {"read", input.path()},   {"write", output.path()},
      {"write", errors.path()}, {"writev", errors.path()},
      {"close", output.path()},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.call) + " on " + sample.path);
    {
      std::ofstream fill(input.path(), std::ios::binary | std::ios::trunc);
      fill << game;
    }
    const std::string call(sample.call);
    const temporary_file trace;
    const child_outcome outcome = run_velmora(
        "",
        {.in = stream_plan::file(input.path(), O_RDONLY),
         .out = stream_plan::file(output.path(), O_WRONLY | O_TRUNC),
         .err = stream_plan::file(errors.path(), O_WRONLY | O_TRUNC),
         .prefix = under_strace({"-P", sample.path, "-e", "trace=" + call, "-e",
                                 "inject=" + call + ":error=EINTR:when=1..3"},
                                trace.path())},
        hang_limit);
    expect_ended(outcome, 0, "");
    EXPECT_EQ(one_turn_output, output.contents());
    EXPECT_EQ(err, errors.contents());
    expect_injected(trace);
  }
}

TEST(Faults, SeedsWholeWhenTheEntropyIsInterruptedManyTimes) {
  // Interrupted more times than the engine's state has bytes, a seed that
  // lost a byte to each interruption would be lost whole, and every run
  // would ask the same numbers.
  SKIP_UNLESS(test_need::strace);
  expect_other_numbers_on_each_run(
      {.prefix = under_strace({"-e", "trace=getrandom", "-e",
                               "inject=getrandom:error=EINTR:when=1..5000"})});
}

}  // namespace
