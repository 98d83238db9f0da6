// SPDX-License-Identifier: MIT
// Faults of the standard streams and of the system: each ends the game by
// itself with status 1 and the right words on standard error, or, where the
// game can go on, is retried or ignored without a trace.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e_support.h"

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
        run_velmora("1\n0\nq\n", sample.plan, fault_deadline);
    EXPECT_EQ(sample.out, outcome.out);
    expect_failure(outcome, sample.err);
  }
}

TEST(Faults, FailsWhenAStandardStreamCannotBeUsed) {
  const stream_fault cases[] = {
      {"standard output full",
       child_plan{.out = stream_plan::file("/dev/full", O_WRONLY)}, "",
       "velmora: cannot write standard output: No space left on device\n"},
      {"standard input a directory",
       child_plan{.in = stream_plan::file(".", O_RDONLY | O_DIRECTORY)},
       welcome, "velmora: cannot read standard input: Is a directory\n"},
  };
  expect_stream_faults(cases);
}

TEST(Faults, FailsWhenAStandardStreamIsClosed) {
  if (const auto why = cannot_run(test_need::own_descriptors)) {
    GTEST_SKIP() << *why;
  }
  const stream_fault cases[] = {
      {"standard output closed", child_plan{.out = stream_plan::none()}, "",
       "velmora: cannot write standard output: Bad file descriptor\n"},
      {"standard input closed", child_plan{.in = stream_plan::none()}, welcome,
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
  std::string answers;
  for (int turn = 0; turn < 100'000; ++turn) {
    answers += "0\n";
  }
  const child_outcome outcome =
      finish(game.child(), answers, clock_type::now() + fault_deadline);
  expect_failure(outcome,
                 "velmora: cannot write standard output: Broken pipe\n");
}

TEST(Faults, PlaysOnWhenStandardErrorIsClosed) {
  child_plan plan;
  plan.err = stream_plan::none();
  if (const auto why = cannot_run(test_need::own_descriptors)) {
    GTEST_SKIP() << *why;
  }
  const child_outcome outcome =
      run_velmora("0\n1\nabc\n0\nq\n", plan, fault_deadline);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(welcome + zero_question + zero_right + zero_question + stopping,
            outcome.out);
}

TEST(Faults, FailsWhenStandardOutputReachesTheFileSizeLimit) {
  if (const auto why = cannot_run(test_need::plain_exit)) {
    GTEST_SKIP() << *why;
  }
  const temporary_file output;
  const std::string& path = output.path();
  child_plan plan;
  plan.out = stream_plan::file(path, O_WRONLY | O_TRUNC);
  plan.file_size_limit = 200;
  std::string input = "1\n";
  for (int turn = 0; turn < 10; ++turn) {
    input += "0\n";
  }
  const child_outcome outcome =
      run_velmora(input + "q\n", plan, fault_deadline);
  expect_failure(outcome,
                 "velmora: cannot write standard output: File too large\n");
}

// The number, as strace counts the calls of a kind, of the getrandom call
// that seeds the game's engine: the one that asks for the most bytes, the
// engine's whole state. The C library's own calls, in the game and in what
// starts it, each ask for a few bytes (malloc's, and from glibc 2.41 on the
// vDSO's own reseeding), before it or after it.
int seeding_call() {
  const temporary_file trace;
  const child_plan plan{
      .prefix = under_strace({"-e", "trace=getrandom"}, trace.path())};
  EXPECT_EQ(0, run_velmora("1\nq\n", plan, fault_deadline).exit_status);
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
    return 1;
  }
  return seeding;
}

TEST(Faults, EndsWellWhateverACallReturns) {
  // strace makes calls end as no ordinary stream makes them end, and as the
  // kernel should never end them; the game still ends with its whole
  // message and status 1, or plays on, and never reports success for a
  // failure nor spins.
  if (const auto why = cannot_run(test_need::strace)) {
    GTEST_SKIP() << *why;
  }
  const std::string played =
      welcome + zero_question + zero_right + zero_question + stopping;
  const std::string seeding = std::to_string(seeding_call());
  const std::string no_space =
      "velmora: cannot write standard output: No space left on device\n";
  const std::string no_entropy =
      "velmora: cannot read the system's entropy: Input/output error\n";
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
  const struct {
    std::string_view name;
    std::vector<std::string> strace_options;
    child_plan plan;  // the streams; the prefix is strace's
    int exit_status;
    std::string out;
    std::string err;
  } cases[] = {
      // The fatal line leaves in one writev of three pieces, "velmora: ",
      // the reason and "\n". strace takes 12 bytes of it without writing
      // them, so the next writev goes on from the 4th byte of the reason.
      {"the fatal line's write ends past its first piece",
       {"-e", "trace=writev", "-e", "inject=writev:retval=12:when=1"},
       {.out = stream_plan::file("/dev/full", O_WRONLY)},
       1,
       "",
       no_space.substr(12)},
      // A write that takes nothing is taken for a full device.
      {"the welcome's write takes nothing",
       {"-P", output.path(), "-e", "trace=write", "-e",
        "inject=write:retval=0:when=1"},
       {.out = to_file},
       1,
       "",
       no_space},
      {"every write takes nothing",
       {"-P", output.path(), "-e", "trace=write", "-e",
        "inject=write:retval=0"},
       {.out = to_file},
       1,
       "",
       no_space},
      // Entropy that gives nothing is no entropy.
      {"the entropy gives nothing once",
       {"-e", "trace=getrandom", "-e",
        "inject=getrandom:retval=0:when=" + seeding},
       {},
       1,
       "",
       no_entropy},
      {"the entropy gives nothing ever",
       {"-e", "trace=getrandom", "-e", "inject=getrandom:retval=0"},
       {},
       1,
       "",
       no_entropy},
      // A wait that ends with nothing ready is waited again.
      {"a wait for input ends with nothing ready",
       {"-e", "trace=poll", "-e", "inject=poll:retval=0:when=1"},
       {.in = {.nonblocking = true}},
       0,
       played,
       ""},
      // A character device answers every seek with offset 0.
      {"the seek back lands at offset 0",
       {"-P", input.path(), "-e", "trace=lseek", "-e", "inject=lseek:retval=0"},
       {.in = from_file},
       0,
       played,
       ""},
      // The game cannot leave its input past the stop word's line.
      {"the seek back fails",
       {"-P", input.path(), "-e", "trace=lseek", "-e",
        "inject=lseek:error=EIO"},
       {.in = from_file},
       1,
       played,
       "velmora: cannot read standard input: Input/output error\n"},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    child_plan plan = sample.plan;
    plan.prefix = under_strace(sample.strace_options);
    child_process child = start_velmora(plan);
    // A game that waits for its input finds none ready at first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const child_outcome outcome =
        finish(child, "1\n0\nq\n", clock_type::now() + fault_deadline);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(0, outcome.signal);
    EXPECT_EQ(sample.exit_status, outcome.exit_status);
    EXPECT_EQ(sample.out, outcome.out);
    EXPECT_EQ(sample.err, outcome.err);
  }
}

TEST(Faults, FailsWhenTheLastCloseOfStandardOutputFails) {
  // Some file systems (NFS among them) report a failed write only when the
  // file is closed. strace makes the closes of standard output, a file,
  // fail as such a one would: -P picks the calls on that file alone.
  if (const auto why = cannot_run(test_need::strace)) {
    GTEST_SKIP() << *why;
  }
  const temporary_file output;
  child_plan plan;
  plan.out = stream_plan::file(output.path(), O_WRONLY | O_TRUNC);
  plan.prefix = under_strace({"-P", output.path(), "-e", "trace=close", "-e",
                              "inject=close:error=EIO"});
  const child_outcome outcome = run_velmora("1\n0\nq\n", plan, fault_deadline);
  EXPECT_EQ(welcome + zero_question + zero_right + zero_question + stopping,
            output.contents());
  expect_failure(outcome,
                 "velmora: cannot write standard output: Input/output error\n");
}

TEST(Faults, RetriesEveryInterruptedCall) {
  // No signal handler is installed, so a call is seldom interrupted; strace
  // interrupts each kind three times in a row. Standard input, output and
  // error are files, so that -P picks the calls on one of them alone.
  if (const auto why = cannot_run(test_need::strace)) {
    GTEST_SKIP() << *why;
  }
  const temporary_file input;
  const temporary_file output;
  const temporary_file errors;
  const std::string game = "0\n1\nx\n\xFF\n0\nq\n";
  const std::string out =
      welcome + zero_question + zero_right + zero_question + stopping;
  // A one-piece message leaves by write, a complaint by writev.
  const std::string err =
      limit_too_low + "x\n" + not_a_number + "\xEF\xBF\xBD\n" + not_a_number;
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
    child_plan plan;
    plan.in = stream_plan::file(input.path(), O_RDONLY);
    plan.out = stream_plan::file(output.path(), O_WRONLY | O_TRUNC);
    plan.err = stream_plan::file(errors.path(), O_WRONLY | O_TRUNC);
    const std::string call(sample.call);
    plan.prefix = under_strace({"-P", sample.path, "-e", "trace=" + call, "-e",
                                "inject=" + call + ":error=EINTR:when=1..3"});
    const child_outcome outcome = run_velmora("", plan, fault_deadline);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(0, outcome.exit_status);
    EXPECT_EQ(out, output.contents());
    EXPECT_EQ(err, errors.contents());
  }
}

TEST(Faults, RetriesAnInterruptedWaitForInput) {
  // The game waits with poll for an input that is not ready; strace
  // interrupts the wait.
  if (const auto why = cannot_run(test_need::strace)) {
    GTEST_SKIP() << *why;
  }
  child_plan plan;
  plan.in = {.nonblocking = true};
  plan.prefix = under_strace(
      {"-e", "trace=poll", "-e", "inject=poll:error=EINTR:when=1..3"});
  child_process child = start_velmora(plan);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const child_outcome outcome =
      finish(child, "1\n0\nq\n", clock_type::now() + fault_deadline);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(welcome + zero_question + zero_right + zero_question + stopping,
            outcome.out);
}

TEST(Faults, NeedsTheSystemsEntropy) {
  // The engine is seeded from getrandom(2): an interrupted call is made
  // again, and a failed one ends the game before its welcome.
  if (const auto why = cannot_run(test_need::strace)) {
    GTEST_SKIP() << *why;
  }
  const int seeding = seeding_call();
  child_plan plan;
  plan.prefix = under_strace(
      {"-e", "trace=getrandom", "-e",
       "inject=getrandom:error=EINTR:when=" + std::to_string(seeding) + ".." +
           std::to_string(seeding + 2)});
  const child_outcome interrupted = run_velmora("1\nq\n", plan, fault_deadline);
  EXPECT_EQ(0, interrupted.exit_status);
  EXPECT_EQ(welcome + zero_question + stopping, interrupted.out);

  plan.prefix = under_strace(
      {"-e", "trace=getrandom", "-e", "inject=getrandom:error=EIO"});
  const child_outcome failed = run_velmora("1\nq\n", plan, fault_deadline);
  EXPECT_EQ("", failed.out);
  expect_failure(failed,
                 "velmora: cannot read the system's entropy: Input/output "
                 "error\n");
}

TEST(Faults, SeedsWholeWhenTheEntropyIsInterruptedManyTimes) {
  // Interrupted more times than the engine's state has bytes, a seed that
  // lost a byte to each interruption would be lost whole, and every run
  // would ask the same numbers.
  if (const auto why = cannot_run(test_need::strace)) {
    GTEST_SKIP() << *why;
  }
  child_plan plan;
  plan.prefix = under_strace({"-e", "trace=getrandom", "-e",
                              "inject=getrandom:error=EINTR:when=1..5000"});
  std::string input = "4294967295\n";
  for (int turn = 0; turn < 20; ++turn) {
    input += "0\n";
  }
  input += "q\n";
  const child_outcome first = run_velmora(input, plan, fault_deadline);
  const child_outcome second = run_velmora(input, plan, fault_deadline);
  EXPECT_EQ(0, first.exit_status);
  EXPECT_EQ(0, second.exit_status);
  ASSERT_EQ(21U, asked_numbers(first.out).size());
  EXPECT_NE(asked_numbers(first.out), asked_numbers(second.out));
}

TEST(Faults, FailsWhenWaitingForAStreamFails) {
  // The game waits with poll for a stream that is not ready; strace makes
  // every wait fail. On standard input and output that ends the game; on
  // standard error the complaint is lost and the game goes on.
  if (const auto why = cannot_run(test_need::strace)) {
    GTEST_SKIP() << *why;
  }
  // Enough turns and complaints to fill a page.
  std::string turns = "1\n";
  for (int turn = 0; turn < 300; ++turn) {
    turns += "0\n";
  }
  std::string junk = "1\n";
  for (int line = 0; line < 100; ++line) {
    junk += std::string(100, 'x') + "\n";
  }
  const std::string played =
      welcome + zero_question + zero_right + zero_question + stopping;
  const struct {
    std::string_view name;
    int stream;  // the one that is never ready
    std::string input;
    int exit_status;
    std::string out;  // what the game wrote, where it is known whole
    std::string err;
  } cases[] = {
      {"standard input", STDIN_FILENO, "", 1, welcome,
       "velmora: cannot read standard input: Invalid argument\n"},
      {"standard output", STDOUT_FILENO, turns + "q\n", 1, "",
       "velmora: cannot write standard output: Invalid argument\n"},
      {"standard error", STDERR_FILENO, junk + "0\nq\n", 0, played, ""},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    // A pipe of one page, whose test's end is left idle until the game is
    // over: for the game, a stream that is never ready.
    const stream_plan never_ready{.nonblocking = true, .pipe_size = 4096};
    child_plan plan;
    (sample.stream == STDIN_FILENO    ? plan.in
     : sample.stream == STDOUT_FILENO ? plan.out
                                      : plan.err) = never_ready;
    plan.prefix =
        under_strace({"-e", "trace=poll", "-e", "inject=poll:error=EINVAL"});
    child_process child = start_velmora(plan);
    const unique_fd idle =
        std::move(sample.stream == STDIN_FILENO    ? child.to_stdin
                  : sample.stream == STDOUT_FILENO ? child.from_stdout
                                                   : child.from_stderr);
    const child_outcome outcome =
        finish(child, sample.input, clock_type::now() + fault_deadline);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(sample.exit_status, outcome.exit_status);
    EXPECT_EQ(sample.out, outcome.out);
    EXPECT_EQ(sample.err, outcome.err);
  }
}

}  // namespace
