// SPDX-License-Identifier: MIT
#include "system_calls.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Waits until `fd` is ready for `events`. Returns 0, or the errno of a
// failed wait. Whatever poll finds wrong with the stream itself (the other
// end gone, the descriptor broken) is left for the next read or write to
// report. Cold: most streams are always ready.
[[gnu::cold]] int wait_for(int fd, short events) {
  pollfd watched{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&watched, 1, -1);
    if (ready > 0) {
      return 0;
    }
    // Interrupted, or no stream ready, which a wait without end should never
    // return: the wait goes on.
    if (ready < 0 && errno != EINTR) {
      return errno;
    }
  }
}

// POSIX lets EWOULDBLOCK differ from EAGAIN; on Linux they are one value,
// and the second test is left out at compile time.
bool is_not_ready(int error) {
  return error == EAGAIN || (EWOULDBLOCK != EAGAIN && error == EWOULDBLOCK);
}

// `call`, one read or write of `fd`, made again until the stream answers:
// the rule for a call made again, for reads and writes alike. An interrupted
// call is made again, and so is a call on a stream that was not ready, once
// poll finds it ready for `events`. Returns the call's count of bytes, or -1
// with errno set to the failure, of the call or of the wait.
template <typename Call>
ssize_t retried(int fd, short events, Call call) {
  for (;;) {
    const ssize_t done = call();
    if (done >= 0) {
      return done;
    }
    if (errno == EINTR) {
      continue;
    }
    if (!is_not_ready(errno)) {
      return -1;
    }
    if (const int error = wait_for(fd, events); error != 0) {
      errno = error;
      return -1;
    }
  }
}

// One write of `pieces` to `fd`: writev costs the kernel more than write, so
// one piece goes by write.
ssize_t write_once(int fd, std::span<const iovec> pieces) {
  if (pieces.size() == 1) {
    return ::write(fd, pieces[0].iov_base, pieces[0].iov_len);
  }
  return ::writev(fd, pieces.data(), static_cast<int>(pieces.size()));
}

}  // namespace

ssize_t read_some(int fd, std::span<char> room) {
  return retried(fd, POLLIN,
                 [&] { return ::read(fd, room.data(), room.size()); });
}

int write_all(int fd, std::string_view first,
              std::initializer_list<std::string_view> rest) {
  std::array<iovec, 5> pieces;  // only the first `count` are used
  assert(rest.size() < pieces.size() && "four parts at the most");
  std::size_t count = 0;
  std::size_t unwritten = 0;
  const auto add = [&](std::string_view part) {
    if (!part.empty()) {
      pieces[count++] = {const_cast<char*>(part.data()), part.size()};
      unwritten += part.size();
    }
  };
  add(first);
  for (const std::string_view part : rest) {
    add(part);
  }
  std::size_t whole = 0;  // the first piece not yet written whole
  while (unwritten > 0) {
    const std::span<const iovec> left_to_write =
        std::span(pieces).subspan(whole, count - whole);
    const ssize_t written =
        retried(fd, POLLOUT, [&] { return write_once(fd, left_to_write); });
    if (written < 0) {
      return errno;
    }
    if (written == 0) {
      // A write that takes nothing, which no stream should answer, would
      // take nothing again: it is the failure that gnulib's full_write makes
      // of it, no space.
      return ENOSPC;
    }
    unwritten -= static_cast<std::size_t>(written);
    if (unwritten == 0) {
      break;
    }
    // A short write: go on from the first byte that did not leave, which
    // lies in a piece after the whole ones written.
    auto done = static_cast<std::size_t>(written);
    while (done >= pieces[whole].iov_len) {
      done -= pieces[whole].iov_len;
      ++whole;
    }
    pieces[whole].iov_base = static_cast<char*>(pieces[whole].iov_base) + done;
    pieces[whole].iov_len -= done;
  }
  return 0;
}

int close_stream(int fd) {
  if (::close(fd) != 0 && errno != EINTR) {
    return errno;
  }
  return 0;
}

int fill_with_entropy(std::span<std::byte> bytes) {
  while (!bytes.empty()) {
    // The system call itself, through syscall(2), rather than the C
    // library's getrandom, which from glibc 2.41 on may serve the bytes from
    // the vDSO without one: a system call is what strace sees, so that the
    // fault tests (tests/e2e_faults_test.cpp) can find the seeding by it and
    // make it fail.
    const long got = ::syscall(SYS_getrandom, bytes.data(), bytes.size(), 0);
    if (got > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(got));
    } else if (got == 0) {
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

void throw_failure(std::string_view what_failed, int error) {
  std::string message(what_failed);
  message += ": ";
  message += std::strerror(error);
  throw std::runtime_error(message);
}
