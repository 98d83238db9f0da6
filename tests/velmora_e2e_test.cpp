// SPDX-License-Identifier: MIT
// The built game, run as a player or a script meets it: whole sessions on
// pipes checked byte for byte, interactive play that reads each question
// before answering, a terminal session, and faults of the standard streams.
#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using clock_type = std::chrono::steady_clock;

const std::string welcome =
    "Welcome to velmora! Type \"quit\" anytime to stop playing.\n"
    "Provide an upward limit for generated numbers:\n";
const std::string zero_question = "Type 0 in binary\n";
const std::string zero_right = "That's correct! 0 in binary is 0!\n";
const std::string zero_wrong = "Nope! 0 in binary is 0!\n";
const std::string stopping = "Stopping...\n";

// With an upper limit of 1 every question is about 0, so whole sessions can
// be checked byte for byte.
struct session_case {
  std::string_view name;
  std::string input;
  std::string out;
  std::string err;
};

void expect_session(const session_case& sample) {
  SCOPED_TRACE(std::string(sample.name));
  const child_outcome outcome = run_velmora(sample.input);
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(sample.out, outcome.out);
  EXPECT_EQ(sample.err, outcome.err);
  EXPECT_EQ(0, outcome.exit_status);
}

TEST(Session, JudgesAnswersAtLimitOne) {
  const session_case cases[] = {
      {"right answers in every form", "1\n0\n00\n+0\n \t0\xC2\xA0\r\n q \n",
       welcome + zero_question + zero_right + zero_question + zero_right +
           zero_question + zero_right + zero_question + zero_right +
           zero_question + stopping,
       ""},
      {"wrong answers", "1\n5\n110\n4294967295\nquit\n",
       welcome + zero_question + zero_wrong + zero_question + zero_wrong +
           zero_question + zero_wrong + zero_question + stopping,
       ""},
      {"a stop word as an answer gets no verdict", "1\nexit\n",
       welcome + zero_question + stopping, ""},
      {"lines ended by a carriage return", "1\r\n0\r\nx\r\nstop\r\n",
       welcome + zero_question + zero_right + zero_question + stopping,
       "x\r\n is not a number!\n"},
  };
  for (const session_case& sample : cases) {
    expect_session(sample);
  }
}

TEST(Session, StopsOnEveryStopWordAtTheLimitPrompt) {
  for (const std::string_view word :
       {"quit\n", ":q\n", "q\n", "stop\n", "exit\n", " quit \n", "exit\t\n",
        "\xE3\x80\x80q\r\n"}) {
    expect_session({word, std::string(word), welcome + stopping, ""});
  }
}

TEST(Session, ComplainsAboutEachLineThatIsNeitherNumberNorStopWord) {
  const std::vector<std::string> junk = {
      "4294967296\n",
      "-1\n",
      "-0\n",
      "4 2\n",
      "4.0\n",
      "+\n",
      "-\n",
      "++4\n",
      "0x10\n",
      "\n",
      "Quit\n",
      "QUIT\n",
      "Exit\n",
      "quit!\n",
      "qq\n",
      ": q\n",
      ":quit\n",
      "  spaced  \t\n",
      "\xEF\xBC\x90\n",
      // Next to white space, but not White_Space: U+001C to U+001F, U+180E,
      // U+200B and U+FEFF, before and after a number.
      "\x1C\x30\n",  // \x30 is the digit 0
      "0\x1D\n",
      "\x1E\x30\x1F\n",
      "\u180E0\n",
      "0\u180E\n",
      "\u200B0\n",
      "0\u200B\n",
      "\uFEFF0\n",
      "0\uFEFF\n",
  };
  std::string input = "1\n";
  std::string err;
  for (const std::string& line : junk) {
    input += line;
    err += line + " is not a number!\n";
  }
  input += "0\nq\n";
  // The question is not repeated, and the answer after the complaints is
  // judged against it.
  expect_session(
      {"junk", input,
       welcome + zero_question + zero_right + zero_question + stopping, err});
}

TEST(Session, HandlesEveryPointLeftOpen) {
  const session_case cases[] = {
      {"a limit of 0 is refused and asked again without the welcome",
       "0\n000\n1\nq\n", welcome + zero_question + stopping,
       "The upward limit must be at least 1!\n"
       "The upward limit must be at least 1!\n"},
      {"end of input at the limit prompt", "", welcome + stopping, ""},
      {"end of input at the answer prompt", "1\n",
       welcome + zero_question + stopping, ""},
      {"end of input after complaints", "1\nx\n",
       welcome + zero_question + stopping, "x\n is not a number!\n"},
      {"a last answer without a line feed", "1\n0",
       welcome + zero_question + zero_right + zero_question + stopping, ""},
      {"a last complaint without a line feed", "abc", welcome + stopping,
       "abc is not a number!\n"},
      {"invalid UTF-8 is shown repaired",
       "\xC0\xAF\n1\n\xE2\x82\n0\xFF\n\x80q\nq\n",
       welcome + zero_question + stopping,
       "\xEF\xBF\xBD\xEF\xBF\xBD\n is not a number!\n"
       "\xEF\xBF\xBD\n is not a number!\n"
       "0\xEF\xBF\xBD\n is not a number!\n"
       "\xEF\xBF\xBDq\n is not a number!\n"},
      {"NUL bytes are echoed", "1\n\0\n0\0\n0\nq\n"s,
       welcome + zero_question + zero_right + zero_question + stopping,
       "\0\n is not a number!\n0\0\n is not a number!\n"s},
  };
  for (const session_case& sample : cases) {
    expect_session(sample);
  }
}

// The numbers asked in a session's standard output.
std::vector<std::uint32_t> asked_numbers(std::string_view out) {
  std::vector<std::uint32_t> numbers;
  // Each question follows a line feed; the welcome's "Type" does not.
  constexpr std::string_view question = "\nType ";
  for (std::size_t at = out.find(question); at != std::string_view::npos;
       at = out.find(question, at + 1)) {
    std::uint32_t n = 0;
    const char* first = out.data() + at + question.size();
    std::from_chars(first, out.data() + out.size(), n);
    numbers.push_back(n);
  }
  return numbers;
}

TEST(Session, AsksOnlyNumbersBelowTheLimit) {
  for (const std::uint32_t limit : {2U, 5U}) {
    std::string input = std::to_string(limit) + "\n";
    for (int turn = 0; turn < 2000; ++turn) {
      input += "0\n";
    }
    const child_outcome outcome = run_velmora(input + "q\n");
    ASSERT_EQ(0, outcome.exit_status);
    const std::vector<std::uint32_t> numbers = asked_numbers(outcome.out);
    ASSERT_EQ(2001U, numbers.size());
    const std::set<std::uint32_t> seen(numbers.begin(), numbers.end());
    EXPECT_EQ(limit, seen.size()) << "every value from 0 to the limit - 1";
    EXPECT_LT(*seen.rbegin(), limit);
  }
}

TEST(Session, AsksOtherNumbersOnEveryRun) {
  // Twenty numbers below 2^32 drawn alike in two runs would mean a seed
  // that does not change; by chance it happens once in 2^640 runs.
  std::string input = "4294967295\n";
  for (int turn = 0; turn < 20; ++turn) {
    input += "0\n";
  }
  const child_outcome first = run_velmora(input + "q\n");
  const child_outcome second = run_velmora(input + "q\n");
  ASSERT_EQ(21U, asked_numbers(first.out).size());
  EXPECT_NE(asked_numbers(first.out), asked_numbers(second.out));
}

TEST(Session, DrawsWithoutBiasAtALimitAboveTwoToThe31) {
  // Below 3 * 2^30, a third of the numbers are below 2^30. The remainder of
  // a raw 32-bit value would give them half of the draws instead.
  constexpr int turns = 4000;
  std::string input = std::to_string(3U << 30U) + "\n";
  for (int turn = 0; turn < turns; ++turn) {
    input += "0\n";
  }
  const child_outcome outcome = run_velmora(input + "q\n");
  ASSERT_EQ(0, outcome.exit_status);
  const std::vector<std::uint32_t> numbers = asked_numbers(outcome.out);
  ASSERT_EQ(static_cast<std::size_t>(turns) + 1, numbers.size());
  const auto low = std::count_if(numbers.begin(), numbers.end(),
                                 [](std::uint32_t n) { return n < 1U << 30U; });
  const double share = static_cast<double>(low) / (turns + 1);
  // A standard deviation is 0.0075 at 1/3, 0.008 at 1/2.
  EXPECT_GT(share, 0.27);
  EXPECT_LT(share, 0.40);
}

// A game driven over pipes that reads each message before it answers.
class interactive_game {
 public:
  interactive_game() : child_(start_velmora({})) {}
  ~interactive_game() {
    if (child_.pid > 0) {
      finish(child_, "", deadline_);
    }
  }
  interactive_game(const interactive_game&) = delete;
  interactive_game& operator=(const interactive_game&) = delete;

  // The next line of standard output, line feed included; "" on a timeout.
  std::string next_line() {
    if (!read_until(child_.from_stdout, pending_, "\n", deadline_)) {
      return "";
    }
    const std::size_t length = pending_.find('\n') + 1;
    std::string line = pending_.substr(0, length);
    pending_.erase(0, length);
    return line;
  }

  void send(std::string_view text) const {
    ASSERT_EQ(static_cast<ssize_t>(text.size()),
              ::write(child_.to_stdin, text.data(), text.size()));
  }

  // Reads a question and returns its number.
  std::uint32_t question() {
    const std::string line = next_line();
    constexpr std::string_view prefix = "Type ";
    std::uint32_t n = 0;
    if (line.starts_with(prefix)) {
      std::from_chars(line.data() + prefix.size(), line.data() + line.size(),
                      n);
    }
    EXPECT_EQ("Type " + std::to_string(n) + " in binary\n", line);
    return n;
  }

  // Reads the next question, answers it with `lines`, which end in a stop
  // word, and checks that the game stops with `err` on standard error.
  void stop_at_next_question(std::string_view lines, std::string_view err) {
    question();
    send(lines);
    EXPECT_EQ(stopping, next_line());
    const child_outcome outcome = wait_for_end();
    EXPECT_EQ(0, outcome.exit_status);
    EXPECT_EQ(err, outcome.err);
  }

  child_process& child() { return child_; }
  child_outcome wait_for_end() { return finish(child_, "", deadline_); }

 private:
  child_process child_;
  std::string pending_;
  clock_type::time_point deadline_ =
      clock_type::now() + std::chrono::seconds(30);
};

std::string binary_of(std::uint32_t n) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + (n & 1U)));
    n >>= 1U;
  } while (n != 0);
  return text;
}

TEST(Interactive, PlaysTheSampleGame) {
  interactive_game game;
  EXPECT_EQ("Welcome to velmora! Type \"quit\" anytime to stop playing.\n",
            game.next_line());
  EXPECT_EQ("Provide an upward limit for generated numbers:\n",
            game.next_line());
  game.send("16\n");
  for (int turn = 0; turn < 20; ++turn) {
    const std::uint32_t n = game.question();
    ASSERT_LT(n, 16U);
    const std::string right = binary_of(n);
    if (turn % 2 == 0) {
      game.send(turn % 4 == 0 ? right + "\n" : " 0" + right + " \n");
      EXPECT_EQ("That's correct! " + std::to_string(n) + " in binary is " +
                    right + "!\n",
                game.next_line());
    } else {
      game.send(right + "1\n");
      EXPECT_EQ("Nope! " + std::to_string(n) + " in binary is " + right + "!\n",
                game.next_line());
    }
  }
  game.stop_at_next_question("quit\n", "");
}

TEST(Interactive, PlaysNumbersFrom1024OnByTheirDigits) {
  interactive_game game;
  game.next_line();
  game.next_line();
  game.send("4294967295\n");
  for (int turn = 0; turn < 20; ++turn) {
    const std::uint32_t n = game.question();
    const std::string right = binary_of(n);
    const std::string shown =
        std::to_string(n) + " in binary is " + right + "!\n";
    switch (turn % 4) {
      case 0:
        game.send(right + "\n");
        EXPECT_EQ("That's correct! " + shown, game.next_line());
        break;
      case 1:
        game.send("\t+0000" + right + "\r\n");
        EXPECT_EQ("That's correct! " + shown, game.next_line());
        break;
      case 2:
        game.send(std::to_string(n) + "\n");
        EXPECT_EQ("Nope! " + shown, game.next_line());
        break;
      default:
        // Longer than 32 bits and still a number, only a wrong one.
        game.send("1" + right + "\n");
        EXPECT_EQ("Nope! " + shown, game.next_line());
        break;
    }
  }
  game.stop_at_next_question("-1\n:q\n", "-1\n is not a number!\n");
}

// The packets that arrived at `socket` so far.
std::vector<std::string> packets_at(int socket) {
  std::vector<std::string> packets;
  std::array<char, 8192> buffer{};
  for (ssize_t got = 0; (got = ::recv(socket, buffer.data(), buffer.size(),
                                      MSG_DONTWAIT)) > 0;) {
    packets.emplace_back(buffer.data(), static_cast<std::size_t>(got));
  }
  return packets;
}

TEST(Interactive, SendsEachMessageInOneWrite) {
  // On a packet socket every write arrives as one packet of its own.
  std::array<int, 2> out{-1, -1};
  std::array<int, 2> err{-1, -1};
  ASSERT_EQ(
      0, ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, out.data()));
  ASSERT_EQ(
      0, ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, err.data()));
  child_plan plan;
  plan.out = stream_plan::given(out[1]);
  plan.err = stream_plan::given(err[1]);
  child_process child = start_velmora(plan);
  close_descriptor(out[1]);
  close_descriptor(err[1]);
  const std::string long_junk(3000, 'x');
  const child_outcome outcome =
      finish(child, "0\n1\nx\n\xFFy\n" + long_junk + "\n0\n5\nq\n",
             clock_type::now() + std::chrono::seconds(30));
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ((std::vector<std::string>{welcome, zero_question, zero_right,
                                      zero_question, zero_wrong, zero_question,
                                      stopping}),
            packets_at(out[0]));
  EXPECT_EQ((std::vector<std::string>{"The upward limit must be at least 1!\n",
                                      "x\n is not a number!\n",
                                      "\xEF\xBF\xBDy\n is not a number!\n",
                                      long_junk + "\n is not a number!\n"}),
            packets_at(err[0]));
  close_descriptor(out[0]);
  close_descriptor(err[0]);
}

TEST(Terminal, PlaysAndStopsOnControlD) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(0, ::grantpt(master));
  ASSERT_EQ(0, ::unlockpt(master));
  const std::string terminal = ::ptsname(master);
  child_plan plan;
  plan.in = stream_plan::file(terminal, O_RDWR);
  plan.out = stream_plan::file(terminal, O_RDWR);
  plan.err = stream_plan::file(terminal, O_RDWR);
  plan.own_session = true;
  child_process child = start_velmora(plan);
  const auto deadline = clock_type::now() + std::chrono::seconds(30);

  std::string screen;
  EXPECT_TRUE(read_until(master, screen, "numbers:\r\n", deadline));
  ASSERT_EQ(2, ::write(master, "1\n", 2));
  EXPECT_TRUE(read_until(master, screen, "Type 0 in binary\r\n", deadline));
  ASSERT_EQ(4, ::write(master, "abc\n", 4));
  EXPECT_TRUE(read_until(master, screen, "not a number!\r\n", deadline));
  ASSERT_EQ(2, ::write(master, "0\n", 2));
  EXPECT_TRUE(
      read_until(master, screen, "is 0!\r\nType 0 in binary\r\n", deadline));
  ASSERT_EQ(1, ::write(master, "\x04", 1));  // Ctrl-D at the start of a line
  EXPECT_TRUE(read_until(master, screen, "Stopping...\r\n", deadline));
  const child_outcome outcome = finish(child, "", deadline);
  ::close(master);

  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(
      "Welcome to velmora! Type \"quit\" anytime to stop playing.\r\n"
      "Provide an upward limit for generated numbers:\r\n"
      "1\r\nType 0 in binary\r\n"
      "abc\r\nabc\r\n is not a number!\r\n"
      "0\r\nThat's correct! 0 in binary is 0!\r\nType 0 in binary\r\n"
      "Stopping...\r\n",
      screen);
}

// Faults from outside: each ends the game by itself, with the right status
// and the right words on standard error. The deadline only guards against a
// game that hangs or spins; it measures nothing.
constexpr std::chrono::seconds fault_deadline(10);

// Checks that the game ended by itself on a fault: in time, not by a
// signal, with status 1 and `err` on standard error.
void expect_failure(const child_outcome& outcome, std::string_view err) {
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(0, outcome.signal);
  EXPECT_EQ(1, outcome.exit_status);
  EXPECT_EQ(err, outcome.err);
}

// Whether the closed descriptor of `plan` can be tested: a wrapper's own
// files would take its place.
bool closed_streams_testable(const child_plan& plan) {
  const auto closed = [](const stream_plan& stream) {
    return stream.how == stream_plan::kind::closed;
  };
  return !velmora_is_wrapped() ||
         !(closed(plan.in) || closed(plan.out) || closed(plan.err));
}

TEST(Faults, FailsWhenAStandardStreamCannotBeUsed) {
  const struct {
    std::string_view name;
    child_plan plan;
    std::string out;  // only a pipe is read
    std::string err;
  } cases[] = {
      {"standard output full",
       child_plan{.out = stream_plan::file("/dev/full", O_WRONLY)}, "",
       "velmora: cannot write standard output: No space left on device\n"},
      {"standard output closed", child_plan{.out = stream_plan::none()}, "",
       "velmora: cannot write standard output: Bad file descriptor\n"},
      {"standard input a directory",
       child_plan{.in = stream_plan::file(".", O_RDONLY | O_DIRECTORY)},
       welcome, "velmora: cannot read standard input: Is a directory\n"},
      {"standard input closed", child_plan{.in = stream_plan::none()}, welcome,
       "velmora: cannot read standard input: Bad file descriptor\n"},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    if (!closed_streams_testable(sample.plan)) {
      // As PlaysOnWhenStandardErrorIsClosed says when it is skipped.
      std::printf("skipped behind a wrapper: %s\n",
                  std::string(sample.name).c_str());
      continue;
    }
    const child_outcome outcome =
        run_velmora("1\n0\nq\n", sample.plan, fault_deadline);
    EXPECT_EQ(sample.out, outcome.out);
    expect_failure(outcome, sample.err);
  }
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
  close_descriptor(game.child().from_stdout);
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
  if (!closed_streams_testable(plan)) {
    GTEST_SKIP() << "the wrapper (valgrind, or qemu-user for another machine) "
                    "opens files of its own, which take the closed descriptor";
  }
  const child_outcome outcome =
      run_velmora("0\n1\nabc\n0\nq\n", plan, fault_deadline);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(welcome + zero_question + zero_right + zero_question + stopping,
            outcome.out);
}

TEST(Faults, JudgesLinesOfAnyLength) {
  // NOLINTNEXTLINE(bugprone-string-constructor): 64 MiB on purpose
  const std::string long_line(64U << 20U, 'x');
  const child_outcome junk = run_velmora("1\n" + long_line + "\nq\n");
  EXPECT_EQ(0, junk.exit_status);
  EXPECT_EQ(welcome + zero_question + stopping, junk.out);
  EXPECT_TRUE(junk.err == long_line + "\n is not a number!\n")
      << "standard error holds " << junk.err.size() << " bytes";

  // Ten million zeros and a 5: the limit is 5.
  // NOLINTNEXTLINE(bugprone-string-constructor): long on purpose
  const std::string zeros(10'000'000, '0');
  const child_outcome limit = run_velmora(zeros + "5\nq\n");
  EXPECT_EQ(0, limit.exit_status);
  const std::vector<std::uint32_t> numbers = asked_numbers(limit.out);
  ASSERT_EQ(1U, numbers.size());
  EXPECT_LT(numbers[0], 5U);
  EXPECT_EQ("", limit.err);
}

TEST(Faults, FailsWhenALineDoesNotFitInMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run in a small address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer cannot run in a small address space";
#endif
#endif
  if (velmora_is_wrapped()) {
    GTEST_SKIP() << "the wrapper (valgrind, or qemu-user for another machine) "
                    "needs more address space than the game";
  }
  child_plan plan;
  plan.address_space_limit = std::size_t{64} << 20U;
  // NOLINTNEXTLINE(bugprone-string-constructor): larger than the limit
  const std::string line(std::size_t{128} << 20U, 'x');
  const child_outcome outcome =
      run_velmora("1\n" + line + "\nq\n", plan, fault_deadline);
  EXPECT_EQ(welcome + zero_question, outcome.out);
  expect_failure(outcome, "velmora: out of memory\n");
}

TEST(Faults, ComplainsOnceAboutEachOfManyJunkLines) {
  constexpr int junk_lines = 100'000;
  std::string input = "1\n";
  std::string err;
  for (int i = 0; i < junk_lines; ++i) {
    const std::string line = "junk " + std::to_string(i) + "\n";
    input += line;
    err += line + " is not a number!\n";
  }
  const child_outcome outcome = run_velmora(input + "0\nq\n");
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(welcome + zero_question + zero_right + zero_question + stopping,
            outcome.out);
  EXPECT_TRUE(outcome.err == err)
      << "standard error holds " << outcome.err.size() << " bytes, not "
      << err.size();
}

// A parent may leave a standard stream non-blocking; the game must wait for
// it, not fail, and lose nothing. The test's end of each pipe starts late,
// so that the game finds its input empty, then its output full.
// A game at limit 1 whose input holds `junk_lines` lines that draw a
// complaint and `answers` right answers, one junk line before each answer
// as long as both last, then the rest.
session_case many_lines(int junk_lines, int answers) {
  session_case game{"", "1\n", welcome + zero_question, ""};
  const std::string junk = "junk line " + std::string(100, 'j') + "\n";
  for (int line = 0; line < std::max(junk_lines, answers); ++line) {
    if (line < junk_lines) {
      game.input += junk;
      game.err += junk + " is not a number!\n";
    }
    if (line < answers) {
      game.input += "0\n";
      game.out += zero_right + zero_question;
    }
  }
  game.input += "q\n";
  game.out += stopping;
  return game;
}

// A parent may leave a standard stream non-blocking; the game must wait for
// it, not fail, and lose nothing. The test's end of each pipe starts late:
// the game finds its input empty, then the stream with the most to take
// full.
TEST(NonBlocking, LosesNothingOnPipesThatAreNotReady) {
  const session_case answers = many_lines(10, 20'000);
  const session_case complaints = many_lines(20'000, 10);
  const session_case both = many_lines(20'000, 20'000);
  const stream_plan late = stream_plan::piped_nonblocking();
  const struct {
    std::string_view name;
    child_plan plan;
    const session_case& game;
  } cases[] = {
      {"standard input", child_plan{.in = late}, answers},
      {"standard output", child_plan{.out = late}, answers},
      {"standard error", child_plan{.err = late}, complaints},
      {"all three", child_plan{.in = late, .out = late, .err = late}, both},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    child_process child = start_velmora(sample.plan);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const child_outcome outcome = finish(
        child, sample.game.input, clock_type::now() + std::chrono::seconds(60),
        std::chrono::milliseconds(300));
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(0, outcome.exit_status);
    EXPECT_TRUE(outcome.out == sample.game.out)
        << "standard output holds " << outcome.out.size() << " bytes, not "
        << sample.game.out.size()
        << "; standard error: " << outcome.err.substr(0, 200);
    EXPECT_TRUE(outcome.err == sample.game.err)
        << "standard error holds " << outcome.err.size() << " bytes, not "
        << sample.game.err.size();
  }
}

TEST(NonBlocking, WaitsForATerminalThatIsNotReady) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(0, ::grantpt(master));
  ASSERT_EQ(0, ::unlockpt(master));
  // One open file for all three streams, as a shell passes its terminal on.
  const int terminal =
      ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  // Without echo the screen holds only what the game writes, in the order
  // it writes it, so it can be checked byte for byte.
  termios settings{};
  ASSERT_EQ(0, ::tcgetattr(terminal, &settings));
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ASSERT_EQ(0, ::tcsetattr(terminal, TCSANOW, &settings));
  const child_plan plan{.in = stream_plan::given(terminal),
                        .out = stream_plan::given(terminal),
                        .err = stream_plan::given(terminal)};
  child_process child = start_velmora(plan);
  close_descriptor(child.to_stdin);
  ::close(terminal);
  const auto deadline = clock_type::now() + std::chrono::seconds(30);
  const auto on_screen = [](std::string text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos;
         at = text.find('\n', at + 2)) {
      text.replace(at, 1, "\r\n");
    }
    return text;
  };

  std::string screen;
  EXPECT_TRUE(read_until(master, screen, "numbers:\r\n", deadline));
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
      expected += answer % 100 == 0 ? "x\n is not a number!\n"
                                    : zero_right + zero_question;
    }
    const std::string last = "end" + std::to_string(round) + "\n";
    burst += last;
    expected += last + " is not a number!\n";
    ASSERT_EQ(static_cast<ssize_t>(burst.size()),
              ::write(master, burst.data(), burst.size()));
    // The player looks away while the game writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(
        read_until(master, screen, on_screen(last + " is not"), deadline));
  }
  ASSERT_EQ(2, ::write(master, "q\n", 2));
  expected += stopping;
  EXPECT_TRUE(read_until(master, screen, "Stopping...\r\n", deadline));
  const child_outcome outcome = finish(child, "", deadline);
  ::close(master);
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_TRUE(on_screen(expected) == screen)
      << "the screen holds " << screen.size() << " bytes, not "
      << on_screen(expected).size();
}

// An empty file of the test's own, removed when the test ends.
class temporary_file {
 public:
  temporary_file() {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder != nullptr ? folder : "/tmp") +
            "/velmora-test-XXXXXX";
    const int fd = ::mkstemp(path_.data());
    EXPECT_GE(fd, 0) << "mkstemp";
    ::close(fd);
  }
  ~temporary_file() { ::unlink(path_.c_str()); }
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;

  const std::string& path() const { return path_; }
  std::string contents() const {
    std::ifstream file(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file),
            std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
};

TEST(Faults, FailsWhenStandardOutputReachesTheFileSizeLimit) {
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

TEST(Faults, FailsWhenTheLastCloseOfStandardOutputFails) {
  // Some file systems (NFS among them) report a failed write only when the
  // file is closed. strace makes the closes of standard output, a file,
  // fail as such a one would: -P picks the calls on that file alone.
  if (velmora_is_wrapped()) {
    GTEST_SKIP() << "strace would trace the wrapper (valgrind, or qemu-user "
                    "for another machine), not the game";
  }
  if (!on_path("strace")) {
    GTEST_SKIP() << "strace is not installed";
  }
  const temporary_file output;
  child_plan plan;
  plan.out = stream_plan::file(output.path(), O_WRONLY | O_TRUNC);
  // LeakSanitizer cannot work under ptrace; a sanitizer build of the game
  // is checked for leaks everywhere else.
  plan.prefix = {"env",
                 "ASAN_OPTIONS=detect_leaks=0",
                 "strace",
                 "-f",
                 "-qq",
                 "-o",
                 "/dev/null",
                 "-P",
                 output.path(),
                 "-e",
                 "trace=close",
                 "-e",
                 "inject=close:error=EIO"};
  const child_outcome outcome = run_velmora("1\n0\nq\n", plan, fault_deadline);
  EXPECT_EQ(welcome + zero_question + zero_right + zero_question + stopping,
            output.contents());
  expect_failure(outcome,
                 "velmora: cannot write standard output: Input/output error\n");
}

}  // namespace
