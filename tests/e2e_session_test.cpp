// SPDX-License-Identifier: MIT
// Whole sessions on pipes, checked byte for byte: the judging of every kind
// of line, the stop words, a limit of 0, the end of the input, the quoting
// of bytes that are not text, and the numbers it draws; sessions read from a
// file that the next command of a script reads on from where the game
// stopped; and a game that its arguments and environment do not change,
// and that opens no file.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "file_in_memory.h"
#include "game_texts.h"
#include "same_text.h"
#include "session_checks.h"
#include "skip_unless.h"
#include "temporary_file.h"

namespace {

using namespace std::string_literals;

TEST(Session, JudgesAnswersAtLimitOne) {
  const session_case cases[] = {
      {"right answers in every form", "1\n0\n00\n+0\n \t0\xC2\xA0\r\n q \n",
       welcome + repeated(zero_question + zero_right, 4) + zero_question +
           stopping,
       ""},
      {"wrong answers", "1\n5\n110\n4294967295\nquit\n",
       welcome + repeated(zero_question + zero_wrong, 3) + zero_question +
           stopping,
       ""},
      {"a stop word as an answer gets no verdict", "1\nexit\n",
       stopped_at_the_first_question, ""},
      {"lines ended by a carriage return", "1\r\n0\r\nx\r\nstop\r\n",
       one_turn_output, "x\r\n" + not_a_number},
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
    err += line + not_a_number;
  }
  input += "0\nq\n";
  // The question is not repeated, and the answer after the complaints is
  // judged against it.
  expect_session({"junk", input, one_turn_output, err});
}

TEST(Session, RefusesALimitOfZeroAndAsksAgain) {
  expect_session({"a limit of 0 is refused and asked again without the welcome",
                  "0\n000\n1\nq\n", stopped_at_the_first_question,
                  limit_too_low + limit_too_low});
}

TEST(Session, StopsAtTheEndOfTheInput) {
  const session_case cases[] = {
      {"end of input at the limit prompt", "", welcome + stopping, ""},
      {"end of input at the answer prompt", "1\n",
       stopped_at_the_first_question, ""},
      {"end of input after complaints", "1\nx\n", stopped_at_the_first_question,
       "x\n" + not_a_number},
      {"a last answer without a line feed", "1\n0", one_turn_output, ""},
      {"a last complaint without a line feed", "abc", welcome + stopping,
       "abc" + not_a_number},
  };
  for (const session_case& sample : cases) {
    expect_session(sample);
  }
}

TEST(Session, QuotesInvalidUtf8AsReplacementCharactersAndNulAsItIs) {
  const session_case cases[] = {
      {"one U+FFFD for each maximal ill-formed subpart",
       "\xC0\xAF\n1\n\xE2\x82\n0\xFF\n\x80q\nq\n",
       stopped_at_the_first_question,
       "\xEF\xBF\xBD\xEF\xBF\xBD\n" + not_a_number + "\xEF\xBF\xBD\n" +
           not_a_number + "0\xEF\xBF\xBD\n" + not_a_number + "\xEF\xBF\xBDq\n" +
           not_a_number},
      {"NUL bytes are quoted", "1\n\0\n0\0\n0\nq\n"s, one_turn_output,
       "\0\n"s + not_a_number + "0\0\n"s + not_a_number},
  };
  for (const session_case& sample : cases) {
    expect_session(sample);
  }
}

TEST(Session, AsksOnlyNumbersBelowTheLimit) {
  for (const std::uint32_t limit : {2U, 5U}) {
    SCOPED_TRACE(testing::Message() << "limit " << limit);
    const child_outcome outcome = run_velmora(std::to_string(limit) + "\n" +
                                              repeated("0\n", 2000) + "q\n");
    ASSERT_EQ(0, outcome.exit_status);
    const std::vector<std::uint32_t> numbers = asked_numbers(outcome.out);
    ASSERT_EQ(2001U, numbers.size());
    const std::set<std::uint32_t> seen(numbers.begin(), numbers.end());
    EXPECT_EQ(limit, seen.size()) << "every value from 0 to the limit - 1";
    EXPECT_LT(*seen.rbegin(), limit);
  }
}

TEST(Session, AsksOtherNumbersOnEveryRun) {
  expect_other_numbers_on_each_run({});
}

TEST(Session, DrawsWithoutBiasAtALimitAboveTwoToThe31) {
  // Below 3 * 2^30, a third of the numbers are below 2^30. The remainder of
  // a raw 32-bit value would give them half of the draws instead.
  constexpr int turns = 4000;
  const child_outcome outcome = run_velmora(std::to_string(3U << 30U) + "\n" +
                                            repeated("0\n", turns) + "q\n");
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

TEST(Session, LeavesTheRestOfAFileToTheNextReader) {
  // The game reads a file ahead of the line it judges; when it stops, the
  // file's offset, shared with whoever reads the same open file next, is
  // just past the stop word.
  std::string long_rest;
  for (int line = 0; line < 20'000; ++line) {
    long_rest += "line " + std::to_string(line) + " after the game\n";
  }
  const struct {
    std::string_view name;
    session_case game;
    std::string rest;
  } cases[] = {
      {"a stop word at the limit prompt",
       {"", "q\n", welcome + stopping, ""},
       "after\n"},
      {"a stop word at the answer prompt",
       {"", "1\n0\nquit\n", one_turn_output, ""},
       "after\n"},
      {"after junk lines",
       {"", "abc\n\n1\nx\n stop\r\n", stopped_at_the_first_question,
        "abc\n" + not_a_number + "\n" + not_a_number + "x\n" + not_a_number},
       "\nafter\n"},
      {"after a limit of 0",
       {"", "0\nexit\n", welcome + stopping, limit_too_low},
       "q\n"},
      {"a single byte after the stop word's line",
       {"", "q\n", welcome + stopping, ""},
       "x"},
      {"more than one read's worth after the stop word",
       {"", "1\n:q\n", stopped_at_the_first_question, ""},
       long_rest},
      {"the end of the input", {"", "1\n0", one_turn_output, ""}, ""},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    const unique_fd input(file_holding(sample.game.input + sample.rest));
    const child_outcome outcome =
        run_velmora("", {.in = stream_plan::descriptor(input.get())});
    EXPECT_EQ(0, outcome.exit_status);
    EXPECT_EQ(sample.game.out, outcome.out);
    EXPECT_EQ(sample.game.err, outcome.err);
    EXPECT_TRUE(same_text(sample.rest, rest_of(input.get())))
        << "the rest of the file is not what follows the game's lines";
  }
}

TEST(Session, LeavesTheRestOfAFileToTheNextCommandOfAScript) {
  // { velmora >/dev/null; cat; } < file
  const unique_fd input(file_holding("5\nq\nafter\n"));
  const child_outcome outcome = run_velmora(
      "", {.in = stream_plan::descriptor(input.get()),
           .prefix = {"sh", "-c", "\"$@\" >/dev/null; exec cat", "sh"}});
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ("after\n", outcome.out);
  EXPECT_EQ("", outcome.err);
}

// A game at limit 1 with every kind of line: a limit of 0, junk with
// controls and format characters, right and wrong answers, a stop word.
const session_case every_kind_of_line{
    "every kind of line", "0\n1\n\x1B[A\xE2\x80\x8B\n\xFF\n0\n1\nq\n",
    welcome + zero_question + zero_right + zero_question + zero_wrong +
        zero_question + stopping,
    limit_too_low + "\x1B[A\xE2\x80\x8B\n" + not_a_number + "\xEF\xBF\xBD\n" +
        not_a_number};

// The words that start the game with arguments that would change a game
// that read them (a limit, a stop word, options): a shell adds them after
// the game's command.
const std::vector<std::string> with_arguments{
    "sh", "-c", "exec \"$@\" 5 quit --help -v --version", "sh"};

// The words that start the game with settings that would change a program
// that read them (a locale, a terminal, POSIX's rules, the language of
// messages, a home, a size, a time zone), and with the arguments above.
std::vector<std::string> with_settings_and_arguments() {
  std::vector<std::string> words{"env",
                                 "LC_ALL=C.UTF-8",
                                 "LANG=de_DE.UTF-8",
                                 "LANGUAGE=fr",
                                 "LC_MESSAGES=fr_FR.UTF-8",
                                 "TERM=xterm-256color",
                                 "POSIXLY_CORRECT=1",
                                 "COLUMNS=10",
                                 "LINES=2",
                                 "HOME=/nonexistent",
                                 "NO_COLOR=1",
                                 "TZ=Asia/Tokyo"};
  words.insert(words.end(), with_arguments.begin(), with_arguments.end());
  return words;
}

TEST(Session, PlaysTheSameWhateverItsArgumentsAndEnvironment) {
  const child_plan plans[] = {
      {},
      {.prefix = with_arguments},
      {.prefix = with_settings_and_arguments()},
      {.prefix = {"env", "-i"}},
  };
  for (const child_plan& plan : plans) {
    SCOPED_TRACE(testing::PrintToString(plan.prefix));
    const child_outcome outcome = run_velmora(every_kind_of_line.input, plan);
    EXPECT_EQ(0, outcome.exit_status);
    EXPECT_EQ(every_kind_of_line.out, outcome.out);
    EXPECT_EQ(every_kind_of_line.err, outcome.err);
  }
}

TEST(Session, OpensNoFileOnceItHasStarted) {
  // Whatever its arguments and settings, the game reads no file of its
  // own: after its first act, which is to ignore SIGPIPE, it opens nothing.
  // Before it, the loader opens the shared libraries, and a sanitizer what
  // it needs.
  SKIP_UNLESS(test_need::strace, test_need::no_coverage_build);
  const temporary_file trace;
  std::vector<std::string> prefix = under_strace(
      {"-e", "trace=execve,openat,open,rt_sigaction", "-e", "signal=none"},
      trace.path());
  const std::vector<std::string> settings = with_settings_and_arguments();
  prefix.insert(prefix.end(), settings.begin(), settings.end());
  const child_outcome outcome =
      run_velmora(every_kind_of_line.input, {.prefix = prefix});
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(every_kind_of_line.out, outcome.out);
  EXPECT_EQ(every_kind_of_line.err, outcome.err);

  const std::string calls = trace.contents();
  const std::string game_started =
      "execve(\"" + velmora_command().back() + "\"";
  const std::size_t exec = calls.rfind(game_started);
  ASSERT_NE(std::string::npos, exec) << calls;
  const std::size_t started = calls.find("rt_sigaction(SIGPIPE", exec);
  ASSERT_NE(std::string::npos, started) << calls.substr(exec);
  const std::string after = calls.substr(started);
  EXPECT_EQ(std::string::npos, after.find("open")) << after;
}

}  // namespace
