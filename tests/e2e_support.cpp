// SPDX-License-Identifier: MIT
#include "e2e_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "file_in_memory.h"

// Runs the game as a child process and checks what it writes, how it ends and how its output is
// split into writes. Scripted sessions build their whole input and expected output first, then
// compare both streams once the game has ended. Interactive games instead alternate between
// reading and writing, with one buffer of unread output and one deadline shared by the steps. A
// question has to be read before it is answered, and the child is collected last. Temporary files
// exist from construction to destruction.
void expect_session(const session_case& sample) {
  SCOPED_TRACE(std::string(sample.name));
  const child_outcome outcome = run_velmora(sample.input);
  EXPECT_FALSE(outcome.timed_out);
  // Compared inside EXPECT_TRUE so that a mismatch prints at most 400 bytes of the output;
  // EXPECT_EQ would print both texts whole.
  EXPECT_TRUE(sample.out == outcome.out)
      << "standard output:\n"
      << testing::PrintToString(outcome.out.substr(0, 400));
  EXPECT_TRUE(sample.err == outcome.err)
      << "standard error:\n"
      << testing::PrintToString(outcome.err.substr(0, 400));
  EXPECT_EQ(0, outcome.exit_status);
}

std::string repeated(std::string_view text, int times) {
  std::string all;
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size to
  // reserve.
  all.reserve(text.size() * static_cast<std::size_t>(std::max(times, 0)));
  for (int time = 0; time < times; ++time) {
    all += text;
  }
  return all;
}

session_case many_lines(int junk_lines, int answers) {
  session_case game{"", "1\n", welcome + zero_question, ""};
  const std::string junk = "junk line " + std::string(100, 'j') + "\n";
  // With 3 junk lines and 1 answer the input is junk, 0, junk, junk, q. Junk adds only to standard
  // error, since the question stays open; an answer adds its verdict and the next question to
  // standard output.
  for (int line = 0; line < std::max(junk_lines, answers); ++line) {
    if (line < junk_lines) {
      game.input += junk;
      game.err += junk + not_a_number;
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

std::vector<std::uint32_t> asked_numbers(std::string_view out) {
  std::vector<std::uint32_t> numbers;
  // Each question follows a line feed; the welcome's "Type" does not.
  constexpr std::string_view question = "\nType ";
  for (std::size_t at = out.find(question); at != std::string_view::npos;
       at = out.find(question, at + 1)) {
    // A number that is missing or does not fit in 32 bits leaves n at 0, and the question is still
    // counted.
    std::uint32_t n = 0;
    const char* first = out.data() + at + question.size();
    std::from_chars(first, out.data() + out.size(), n);
    numbers.push_back(n);
  }
  return numbers;
}

void expect_ended(const child_outcome& outcome, int exit_status,
                  std::string_view err) {
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(0, outcome.signal);
  EXPECT_EQ(exit_status, outcome.exit_status);
  EXPECT_EQ(err, outcome.err);
}

void expect_failure(const child_outcome& outcome, std::string_view err) {
  expect_ended(outcome, 1, err);
}

void expect_other_numbers_on_each_run(const child_plan& plan) {
  // Twenty numbers below 2^32 drawn alike in two runs would mean a seed
  // that does not change; by chance it happens once in 2^640 runs.
  const std::string input = "4294967295\n" + repeated("0\n", 20) + "q\n";
  const child_outcome first = run_velmora(input, plan, hang_limit);
  const child_outcome second = run_velmora(input, plan, hang_limit);
  EXPECT_EQ(0, first.exit_status);
  EXPECT_EQ(0, second.exit_status);
  // The limit brings the first question and each of the twenty answers, right or wrong, brings
  // another: 21. Checking the count also keeps two empty lists from being compared below.
  EXPECT_EQ(21U, asked_numbers(first.out).size()) << first.out;
  EXPECT_NE(asked_numbers(first.out), asked_numbers(second.out));
}

junk_line line_of_complaint_size(std::size_t complaint_size,
                                 std::string_view head,
                                 std::string_view quoted_head) {
  constexpr std::string_view last = "\U0001F600";
  // The 1 is the line feed after the quoted text. For a size of 100 with no head, 100 - 0 - 4 - 1
  // - 18 gives 77 x's. The size must cover all the fixed parts, as the unsigned subtraction would
  // wrap around.
  const std::string filler(complaint_size - quoted_head.size() - last.size() -
                               1 - not_a_number.size(),
                           'x');
  const std::string text = filler + std::string(last);
  return {std::string(head) + text + "\n",
          std::string(quoted_head) + text + "\n" + not_a_number};
}

void expect_writes(std::span<const std::size_t> writes,
                   std::span<const expected_writes> messages) {
  // Carried from one message to the next, so the messages use up the writes in order.
  std::size_t next = 0;
  for (const expected_writes& message : messages) {
    SCOPED_TRACE(testing::Message() << "a message of " << message.size
                                    << " bytes, write " << next + 1);
    std::size_t written = 0;
    std::size_t pieces = 0;
    // Takes writes until the message is covered. For a size of 10, writes of 6 and 4 make two
    // pieces; 6 and 5 overshoot to 11, so a write that runs into the next message fails the check
    // below.
    while (written < message.size && next < writes.size()) {
      written += writes[next++];
      ++pieces;
    }
    EXPECT_EQ(message.size, written) << "the writes do not end with it";
    if (message.in_one_write) {
      EXPECT_EQ(1U, pieces);
    } else if (pieces != 0) {
      EXPECT_LE(message.suffix, writes[next - 1])
          << "the last piece does not carry the end whole";
    }
  }
  EXPECT_EQ(writes.size(), next) << "writes after the last message";
}

std::vector<std::string> under_strace(std::vector<std::string> options,
                                      const std::string& output) {
  // LeakSanitizer cannot work under ptrace; a sanitizer build of the game
  // is checked for leaks everywhere else.
  std::vector<std::string> words{
      "env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o",
      output};
  // The caller's options come last, so the words of the game's command can follow them directly.
  words.insert(words.end(), options.begin(), options.end());
  return words;
}

interactive_game::~interactive_game() {
  // Covers a test that leaves early, with its game not yet waited for.
  if (child_.pid > 0) {
    finish(child_, "", deadline_);
  }
}

std::string interactive_game::next_line() {
  if (read_until(child_.from_stdout.get(), pending_, "\n", deadline_) !=
      read_result::found) {
    return "";
  }
  const std::size_t length = pending_.find('\n') + 1;
  std::string line = pending_.substr(0, length);
  // One read may bring more than a line; what follows the line feed stays in pending_ for the next
  // call.
  pending_.erase(0, length);
  return line;
}

bool interactive_game::send(std::string_view text) const {
  const ssize_t written =
      ::write(child_.to_stdin.get(), text.data(), text.size());
  EXPECT_EQ(static_cast<ssize_t>(text.size()), written)
      << "the game did not take " << testing::PrintToString(text);
  return written == static_cast<ssize_t>(text.size());
}

std::uint32_t interactive_game::question() {
  const std::string line = next_line();
  constexpr std::string_view prefix = "Type ";
  std::uint32_t n = 0;
  if (line.starts_with(prefix)) {
    std::from_chars(line.data() + prefix.size(), line.data() + line.size(), n);
  }
  // Rebuilding the line from n checks all of it at once: a timeout gives "", which differs from
  // "Type 0 in binary", and so do leading zeros or other text.
  EXPECT_EQ("Type " + std::to_string(n) + " in binary\n", line);
  return n;
}

void interactive_game::stop_at_next_question(std::string_view lines,
                                             std::string_view err) {
  question();
  send(lines);
  EXPECT_EQ(stopping, next_line());
  const child_outcome outcome = wait_for_end();
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(err, outcome.err);
}

temporary_file::temporary_file() {
  const char* folder = std::getenv("TMPDIR");
  path_ =
      std::string(folder != nullptr ? folder : "/tmp") + "/velmora-test-XXXXXX";
  // mkstemp replaces the X's in place, so path_ then holds the real name. The descriptor is not
  // kept, because the file is used by its path.
  const int fd = ::mkstemp(path_.data());
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(),
                            "mkstemp of " + path_);
  }
  ::close(fd);
}

temporary_file::~temporary_file() { ::unlink(path_.c_str()); }

std::string temporary_file::contents() const {
  // Opened anew on each call, so it shows what another process has written by then. A file that
  // cannot be opened reads as empty.
  const unique_fd file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  return file ? ::contents(file.get()) : "";
}
