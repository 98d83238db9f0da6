// SPDX-License-Identifier: MIT
// What every end-to-end test takes for granted of the way it starts the
// game: the game gets its three standard streams and no other descriptor, a
// game given up on is killed with everything it was started behind, and no
// game outlives the test program that started it.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "game_texts.h"
#include "skip_unless.h"

namespace {

// The descriptors that the process `pid` has open, in increasing order.
std::vector<int> open_descriptors(pid_t pid) {
  const std::filesystem::directory_iterator entries(
      "/proc/" + std::to_string(pid) + "/fd");
  std::vector<int> open;
  std::transform(begin(entries), end(entries), std::back_inserter(open),
                 [](const std::filesystem::directory_entry& entry) {
                   return std::stoi(entry.path().filename().string());
                 });
  std::sort(open.begin(), open.end());
  return open;
}

TEST(Harness, StartsTheGameWithItsStandardStreamsOnly) {
  SKIP_UNLESS(test_need::own_descriptors);
  // A descriptor of the test's own that is not closed on exec, as ctest's
  // log is not.
  const unique_fd inherited(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(inherited);
  child_process child = start_velmora({});
  const auto deadline = clock_type::now() + hang_limit;
  std::string out;
  ASSERT_EQ(read_result::found,
            read_until(child.from_stdout.get(), out, welcome, deadline));
  // The game waits at its first prompt.
  EXPECT_EQ((std::vector<int>{0, 1, 2}), open_descriptors(child.pid));
  EXPECT_EQ(0, finish(child, "q\n", deadline).exit_status);
}

// Whether the stream `fd` ends before `deadline` with no line written to it.
bool ends_in_time(int fd, clock_type::time_point deadline) {
  std::string written;
  return read_until(fd, written, "\n", deadline) == read_result::end_of_stream;
}

TEST(Harness, KillsAGameItGivesUpOnWithAllItWasStartedBehind) {
  // A shell starts the game with a standard input that stays open and
  // empty, so the game waits at its first prompt for good. The shell, the
  // sleep and the game all hold one pipe as their standard error, which
  // ends only when the last of them is gone.
  const struct {
    std::string_view name;
    void (*give_up)(child_process& child);
  } cases[] = {
      {"at the deadline",
       [](child_process& child) {
         const child_outcome outcome = finish(child, "", clock_type::now());
         EXPECT_TRUE(outcome.timed_out);
         EXPECT_EQ(SIGKILL, outcome.signal);
       }},
      {"when its owner goes",
       [](child_process& child) {
         const child_process gone(std::move(child));
       }},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(std::string(sample.name));
    pipe_ends held = make_pipe();
    child_process child =
        start_velmora({.err = stream_plan::descriptor(held.write.get()),
                       .prefix = {"sh", "-c", "sleep 1000 | \"$@\"", "sh"}});
    held.write.reset();
    std::string out;
    ASSERT_EQ(read_result::found,
              read_until(child.from_stdout.get(), out, welcome,
                         clock_type::now() + hang_limit));
    sample.give_up(child);
    EXPECT_TRUE(ends_in_time(held.read.get(), clock_type::now() + hang_limit));
  }
}

// Whether a process that is not a zombie is in one of `groups`.
bool any_alive_in(const std::vector<pid_t>& groups) {
  const auto alive_in_groups =
      [&groups](const std::filesystem::directory_entry& entry) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
          return false;
        }
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        std::getline(file, stat);
        // After the command's name, in parentheses: the state, the parent's
        // process ID and the process group's.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t group = 0;
        return fields >> state >> parent >> group && state != 'Z' &&
               std::find(groups.begin(), groups.end(), group) != groups.end();
      };
  return std::any_of(std::filesystem::directory_iterator("/proc"),
                     std::filesystem::directory_iterator(), alive_in_groups);
}

TEST(Harness, KillsEveryGameWhenTheTestProgramIsKilled) {
  // As ctest's TIMEOUT does, or a Ctrl-C that reaches the test programs but
  // not the games, which are in process groups of their own. The program
  // killed holds games as a test program would: it starts them as the tests
  // do, with its own standard input, which the test holds open, as theirs.
  // It is started as a prefix of the game's command, which it ignores.
  SKIP_UNLESS(test_need::no_wrapper);
  const auto deadline = clock_type::now() + hang_limit;
  const pipe_ends input = make_pipe();
  child_process program =
      start_velmora({.in = stream_plan::descriptor(input.read.get()),
                     .prefix = {VELMORA_GAMES_HOLDER}});
  std::string out;
  ASSERT_EQ(read_result::found,
            read_until(program.from_stdout.get(), out, ";\n", deadline))
      << out;
  std::istringstream said(out.substr(out.find("groups:") + 7));
  std::vector<pid_t> groups;
  for (pid_t group = 0; said >> group;) {
    groups.push_back(group);
  }
  ASSERT_EQ(2U, groups.size()) << out;
  ASSERT_TRUE(any_alive_in(groups));
  ASSERT_EQ(0, ::kill(program.pid, SIGKILL));
  EXPECT_EQ(SIGKILL, finish(program, "", deadline).signal);
  // The games, whose input is still open, would wait for good.
  const auto bound = clock_type::now() + std::chrono::seconds(10);
  // /proc changes from one look to the next, as cppcheck (from version
  // 2.17 on) does not see.
  // cppcheck-suppress knownConditionTrueFalse
  while (any_alive_in(groups) && clock_type::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(any_alive_in(groups));
}

}  // namespace
