// SPDX-License-Identifier: MIT
// The unit tests of system_calls: writes and reads that wait for their
// stream, a failed close, and the failure thrown.
#include "system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include "child_process.h"
#include "expect_thrown.h"
#include "file_in_memory.h"
#include "pipes.h"
#include "same_text.h"
#include "unique_fd.h"

namespace {

// Starts the shell command `command` as the other end of a stream a test
// waits on, with `in` and `out` as its standard input and output, and its
// standard error on a pipe: a program of its own rather than a thread or a
// fork, since qemu-i386 hangs at either.
child_process start_shell(const char* command, int in, int out) {
  return start_program(
      {"sh", "-c", command},
      {.in = stream_plan::descriptor(in), .out = stream_plan::descriptor(out)});
}

// Checks that the shell started by start_shell ends in time with status 0.
void expect_ended_well(child_process& shell) {
  const child_outcome outcome =
      finish(shell, "", std::chrono::steady_clock::now() + hang_limit);
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(0, outcome.exit_status) << "the shell said: " << outcome.err;
}

TEST(WriteAll, WritesEveryPartInOrderThroughShortWritesAndWaits) {
  // A pipe left non-blocking takes at most its room at a time and then is
  // not ready: the parts leave in several writes, each after a wait, the
  // first ones ending inside a part.
  pipe_ends pipe = make_pipe();
  make_nonblocking(pipe.write.get());
  const std::string first(100'000, 'a');
  const std::string third(70'001, 'c');
  // cat drains the pipe, after a pause, into a file in memory.
  const unique_fd drained = file_in_memory();
  child_process reader =
      start_shell("sleep 0.05; exec cat", pipe.read.get(), drained.get());
  const int error = write_all(pipe.write.get(), first, {"", third, "d", "\n"});
  // The reader sees the end of its input.
  pipe.write.reset();
  expect_ended_well(reader);
  EXPECT_EQ(0, error);
  const std::string read = contents(drained.get());
  EXPECT_TRUE(same_text(first + third + "d\n", read));
}

TEST(WriteAll, ReportsTheFailureOfTheStream) {
  EXPECT_EQ(EBADF, write_all(-1, "lost", {"\n"}));
  const unique_fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full);
  EXPECT_EQ(ENOSPC, write_all(full.get(), "lost", {"\n"}));
  // Nothing to write is no call at all.
  EXPECT_EQ(0, write_all(-1, "", {""}));
}

TEST(ReadSome, WaitsForAnInputThatIsNotReady) {
  pipe_ends pipe = make_pipe();
  make_nonblocking(pipe.read.get());
  const unique_fd null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(null);
  child_process writer =
      start_shell("sleep 0.05; printf '5\\n'", null.get(), pipe.write.get());
  std::array<char, 16> room{};
  const ssize_t got = read_some(pipe.read.get(), room);
  expect_ended_well(writer);
  EXPECT_EQ(2, got);
  EXPECT_EQ("5\n", std::string_view(room.data(), 2));
  errno = 0;
  EXPECT_EQ(-1, read_some(-1, room));
  EXPECT_EQ(EBADF, errno);
}

TEST(CloseStream, ReportsTheFailureOfTheClose) {
  // close_stream closes the descriptor itself.
  const int fd = file_in_memory().release();
  EXPECT_EQ(0, close_stream(fd));
  EXPECT_EQ(EBADF, close_stream(fd));
}

TEST(ThrowFailure, SaysWhatFailedAndWhy) {
  expect_thrown("cannot write standard output: No space left on device",
                [] { throw_failure("cannot write standard output", ENOSPC); });
}

}  // namespace
