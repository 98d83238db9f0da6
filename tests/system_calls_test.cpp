// SPDX-License-Identifier: MIT
#include "system_calls.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

#include "file_in_memory.h"

namespace {

// A pipe whose two ends are closed with it.
struct pipe_ends {
  std::array<int, 2> ends{-1, -1};
  pipe_ends() {
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
      ends = {-1, -1};
    }
  }
  ~pipe_ends() {
    for (const int fd : ends) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  pipe_ends(const pipe_ends&) = delete;
  pipe_ends& operator=(const pipe_ends&) = delete;
  int read_end() const { return ends[0]; }
  int write_end() const { return ends[1]; }
  // Closes the write end now, so that its reader sees the end of the input.
  void close_write_end() {
    ::close(ends[1]);
    ends[1] = -1;
  }
};

// Starts the shell command `command` as the other end of a stream a test
// waits on, with `in` and `out` as its standard input and output: a program
// of its own rather than a thread or a fork, since qemu-i386 hangs at
// either. Returns its process ID, or -1 when it cannot start.
pid_t start_shell(const char* command, int in, int out) {
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) {
    return -1;
  }
  ::posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  const char* const words[] = {"sh", "-c", command, nullptr};
  pid_t child = -1;
  // posix_spawn takes the words as char* const[], as execv does.
  const int error = ::posix_spawnp(&child, "sh", &actions, nullptr,
                                   const_cast<char* const*>(words), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

// Whether the child `child` ended with status 0.
bool ended_well(pid_t child) {
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool make_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

TEST(WriteAll, WritesEveryPartInOrderThroughShortWritesAndWaits) {
  // A pipe left non-blocking takes at most its room at a time and then is
  // not ready: the parts leave in several writes, each after a wait, the
  // first ones ending inside a part.
  pipe_ends pipe;
  ASSERT_GE(pipe.read_end(), 0);
  ASSERT_TRUE(make_nonblocking(pipe.write_end()));
  const std::string first(100'000, 'a');
  const std::string third(70'001, 'c');
  // cat drains the pipe, after a pause, into a file in memory.
  const int drained = file_in_memory();
  const pid_t reader =
      start_shell("sleep 0.05; exec cat", pipe.read_end(), drained);
  ASSERT_GE(reader, 0);
  const int error = write_all(pipe.write_end(), first, {"", third, "d", "\n"});
  pipe.close_write_end();
  EXPECT_TRUE(ended_well(reader));
  EXPECT_EQ(0, error);
  const std::string read = contents(drained);
  ::close(drained);
  EXPECT_TRUE(read == first + third + "d\n") << read.size() << " bytes";
}

TEST(WriteAll, ReportsTheFailureOfTheStream) {
  EXPECT_EQ(EBADF, write_all(-1, "lost", {"\n"}));
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(ENOSPC, write_all(full, "lost", {"\n"}));
  ::close(full);
  // Nothing to write is no call at all.
  EXPECT_EQ(0, write_all(-1, "", {""}));
}

TEST(ReadSome, WaitsForAnInputThatIsNotReady) {
  pipe_ends pipe;
  ASSERT_GE(pipe.read_end(), 0);
  ASSERT_TRUE(make_nonblocking(pipe.read_end()));
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  const pid_t writer =
      start_shell("sleep 0.05; printf '5\\n'", null, pipe.write_end());
  ::close(null);
  ASSERT_GE(writer, 0);
  std::array<char, 16> room{};
  const ssize_t got = read_some(pipe.read_end(), room);
  EXPECT_TRUE(ended_well(writer));
  EXPECT_EQ(2, got);
  EXPECT_EQ("5\n", std::string_view(room.data(), 2));
  errno = 0;
  EXPECT_EQ(-1, read_some(-1, room));
  EXPECT_EQ(EBADF, errno);
}

TEST(CloseStream, ReportsTheFailureOfTheClose) {
  const int fd = file_in_memory();
  EXPECT_EQ(0, close_stream(fd));
  EXPECT_EQ(EBADF, close_stream(fd));
}

TEST(ThrowFailure, SaysWhatFailedAndWhy) {
  try {
    throw_failure("cannot write standard output", ENOSPC);
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ("cannot write standard output: No space left on device",
                 failure.what());
  }
}

}  // namespace
