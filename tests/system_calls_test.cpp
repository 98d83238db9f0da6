// SPDX-License-Identifier: MIT
#include "system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "file_in_memory.h"

namespace {

// A pipe whose two ends are closed with it.
struct pipe_ends {
  std::array<int, 2> ends{-1, -1};
  pipe_ends() {
    if (::pipe(ends.data()) != 0) {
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
};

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
  std::string read;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::array<char, 4096> buffer{};
    for (ssize_t got = 0;
         (got = ::read(pipe.read_end(), buffer.data(), buffer.size())) > 0;) {
      read.append(buffer.data(), static_cast<std::size_t>(got));
    }
  });
  const int error = write_all(pipe.write_end(), first, {"", third, "d", "\n"});
  ::close(pipe.ends[1]);
  pipe.ends[1] = -1;
  reader.join();
  EXPECT_EQ(0, error);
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
  ssize_t sent = 0;
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sent = ::write(pipe.write_end(), "5\n", 2);
  });
  std::array<char, 16> room{};
  const ssize_t got = read_some(pipe.read_end(), room);
  writer.join();
  EXPECT_EQ(2, sent);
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
