// SPDX-License-Identifier: MIT
// What every end-to-end test takes for granted of the way it starts the
// game: the game gets its three standard streams and no other descriptor,
// and a game given up on is killed with everything it was started behind.
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e_support.h"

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
  if (const auto why = cannot_run(test_need::own_descriptors)) {
    GTEST_SKIP() << *why;
  }
  // A descriptor of the test's own that is not closed on exec, as ctest's
  // log is not.
  const unique_fd inherited(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(inherited);
  child_process child = start_velmora({});
  const auto deadline = clock_type::now() + std::chrono::seconds(60);
  std::string out;
  ASSERT_TRUE(read_until(child.from_stdout.get(), out, welcome, deadline));
  // The game waits at its first prompt.
  EXPECT_EQ((std::vector<int>{0, 1, 2}), open_descriptors(child.pid));
  EXPECT_EQ(0, finish(child, "q\n", deadline).exit_status);
}

// Whether the stream `fd` ends before `deadline`; what it holds is dropped.
bool ends_in_time(int fd, clock_type::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - clock_type::now());
    pollfd watched{fd, POLLIN, 0};
    if (left.count() <= 0 ||
        ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
      return false;
    }
    std::array<char, 4096> buffer{};
    if (::read(fd, buffer.data(), buffer.size()) <= 0) {
      return true;
    }
  }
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
    child_plan plan;
    plan.err = stream_plan::given(held.write.get());
    plan.prefix = {"sh", "-c", "sleep 1000 | \"$@\"", "sh"};
    child_process child = start_velmora(plan);
    held.write.reset();
    std::string out;
    ASSERT_TRUE(read_until(child.from_stdout.get(), out, welcome,
                           clock_type::now() + fault_deadline));
    sample.give_up(child);
    EXPECT_TRUE(
        ends_in_time(held.read.get(), clock_type::now() + fault_deadline));
  }
}

}  // namespace
