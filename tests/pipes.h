// SPDX-License-Identifier: MIT
// Pipes for the tests: a new pipe whose ends close with their owner, and an
// end made non-blocking, as a parent process may leave a stream.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "unique_fd.h"

// The read end and the write end of a pipe.
struct pipe_ends {
  unique_fd read;
  unique_fd write;
};

// A new pipe, both of whose ends are closed on exec (so in a child that is
// started, but where a child is given one as a stream). Throws
// std::system_error when none can be made.
inline pipe_ends make_pipe() {
  std::array<int, 2> ends{-1, -1};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  return {unique_fd(ends[0]), unique_fd(ends[1])};
}

// Adds O_NONBLOCK to the flags of `fd`'s open file, which every descriptor
// of it shares. Throws std::system_error when that fails.
inline void make_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    throw std::system_error(errno, std::generic_category(), "fcntl O_NONBLOCK");
  }
}
