// SPDX-License-Identifier: MIT
#include "player_streams.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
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

bool is_not_ready(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// The two ways bytes move through a stream, named by what poll waits for.
enum class direction : short { in = POLLIN, out = POLLOUT };

// One read of `fd` into the first of `pieces` (direction::in), or one write
// of all of `pieces` to it (direction::out), as the system call returns it.
template <direction way>
ssize_t transfer_once(int fd, std::span<iovec> pieces) {
  if constexpr (way == direction::in) {
    return ::read(fd, pieces[0].iov_base, pieces[0].iov_len);
  }
  // writev costs the kernel more than write: one piece goes by write.
  if (pieces.size() == 1) {
    return ::write(fd, pieces[0].iov_base, pieces[0].iov_len);
  }
  return ::writev(fd, pieces.data(), static_cast<int>(pieces.size()));
}

// transfer_once, made again until the stream answers: the rule for a call
// made again, for reads and writes alike. An interrupted call is made again,
// and so is a call on a stream that was not ready, once it is. Returns a
// count of bytes, or -1 with errno set to the failure, of the call or of the
// wait.
template <direction way>
ssize_t transfer(int fd, std::span<iovec> pieces) {
  for (;;) {
    const ssize_t done = transfer_once<way>(fd, pieces);
    if (done >= 0) {
      return done;
    }
    if (errno == EINTR) {
      continue;
    }
    if (!is_not_ready(errno)) {
      return -1;
    }
    if (const int error = wait_for(fd, static_cast<short>(way)); error != 0) {
      errno = error;
      return -1;
    }
  }
}

// The line feed that a message owes the screen before it: "\n" when the
// player's last line left its screen line open and the message goes to a
// terminal (`to_terminal`), which closes the screen line; "" otherwise.
std::string_view line_feed_owed(player_streams& io, bool to_terminal) {
  if (!io.screen_line_open || !to_terminal) {
    return {};
  }
  io.screen_line_open = false;
  return "\n";
}

// Writes `line_feed`, then all of `parts` (four at the most), to `fd`, in
// one call when the stream takes them whole. Returns 0, or the errno of the
// failure.
int write_all(int fd, std::string_view line_feed,
              std::initializer_list<std::string_view> parts) {
  std::array<iovec, 5> pieces;  // only the first `count` are used
  assert(parts.size() < pieces.size() && "four parts at the most");
  std::size_t count = 0;
  std::size_t unwritten = 0;
  const auto add = [&](std::string_view part) {
    if (!part.empty()) {
      pieces[count++] = {const_cast<char*>(part.data()), part.size()};
      unwritten += part.size();
    }
  };
  add(line_feed);
  for (const std::string_view part : parts) {
    add(part);
  }
  std::size_t first = 0;  // the first piece not yet written whole
  while (unwritten > 0) {
    const ssize_t written = transfer<direction::out>(
        fd, std::span(pieces).subspan(first, count - first));
    if (written <= 0) {
      // A write that takes nothing, which no stream should answer, would
      // take nothing again: it is the failure that gnulib's full_write makes
      // of it, no space.
      return written == 0 ? ENOSPC : errno;
    }
    unwritten -= static_cast<std::size_t>(written);
    if (unwritten == 0) {
      break;
    }
    // A short write: go on from the first byte that did not leave, which
    // lies in a piece after the whole ones written.
    auto left = static_cast<std::size_t>(written);
    while (left >= pieces[first].iov_len) {
      left -= pieces[first].iov_len;
      ++first;
    }
    pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
    pieces[first].iov_len -= left;
  }
  return 0;
}

// Grows the reader's buffer to its first size, or to twice its size.
// Returns false when there is no memory for it.
bool grow(line_reader& reader) {
  const std::size_t capacity =
      reader.capacity == 0 ? reader.first_size : 2 * reader.capacity;
  if (capacity <= reader.capacity) {
    return false;  // GCOVR_EXCL_LINE: wraps only past any address space
  }
  // The block goes to reader.bytes, which frees it, as cppcheck 2.17 does
  // not see: it would have it point to const.
  // cppcheck-suppress constVariablePointer
  void* const grown = std::realloc(reader.bytes.get(), capacity);
  if (grown == nullptr) {
    return false;
  }
  static_cast<void>(reader.bytes.release());
  reader.bytes.reset(static_cast<char*>(grown));
  reader.capacity = capacity;
  return true;
}

// The kernel copies a read several times faster when each byte lands at the
// same place in a cache line as it has in the kernel's own copy of the
// input, which for a file, and for a pipe written a page at a time, is the
// place its position in the input gives it.
constexpr std::size_t cache_line = 64;

// The offset below `cache_line` at which the bytes not yet handed out stand
// at the place in a cache line that their position in the input gives them.
std::size_t aligned_start(const line_reader& reader) {
  const std::size_t unread = reader.filled - reader.start;
  const auto buffer = reinterpret_cast<std::uintptr_t>(reader.bytes.get());
  return (reader.position - unread - buffer) % cache_line;
}

// Makes room for at least one more byte after the bytes read, with the line
// in progress moved to the front, at its aligned start: the buffer grows
// when the line would leave no room.
void make_room(line_reader& reader) {
  const std::size_t unread = reader.filled - reader.start;
  while (aligned_start(reader) + unread >= reader.capacity) {
    if (!grow(reader)) {
      throw std::bad_alloc();
    }
  }
  if (const std::size_t to = aligned_start(reader); to != reader.start) {
    std::memmove(reader.bytes.get() + to, reader.bytes.get() + reader.start,
                 unread);
    reader.start = to;
    reader.filled = to + unread;
  }
}

// Reads what the input has, after the bytes read so far; at the end of the
// input, marks the reader as ended. Cold: a line is most often found in the
// bytes read already, and a turn's path is shorter without this one in it.
[[gnu::cold]] void read_more(line_reader& reader) {
  make_room(reader);
  iovec room{reader.bytes.get() + reader.filled,
             std::min(reader.capacity - reader.filled, reader.most_per_read)};
  const ssize_t got = transfer<direction::in>(reader.fd, {&room, 1});
  if (got < 0) {
    throw_failure("cannot read standard input", errno);
  }
  if (got == 0) {
    reader.ended = true;
    return;
  }
  reader.filled += static_cast<std::size_t>(got);
  reader.position += static_cast<std::size_t>(got);
}

// Hands out the bytes from the reader's start up to `end` as a line.
std::string_view take_line(line_reader& reader, std::size_t end) {
  const std::string_view line(reader.bytes.get() + reader.start,
                              end - reader.start);
  reader.start = end;
  return line;
}

}  // namespace

bool reserve_first_read(line_reader& reader) {
  return reader.capacity > 0 || grow(reader);
}

std::optional<std::string_view> read_line(line_reader& reader) {
  // Bytes from the start up to `searched` hold no line feed.
  std::size_t searched = reader.start;
  for (;;) {
    if (searched < reader.filled) {
      const char* const from = reader.bytes.get() + searched;
      const void* const line_feed =
          std::memchr(from, '\n', reader.filled - searched);
      if (line_feed != nullptr) {
        const char* const last = static_cast<const char*>(line_feed);
        return take_line(
            reader, static_cast<std::size_t>(last - reader.bytes.get()) + 1);
      }
      searched = reader.filled;
    }
    if (reader.ended) {
      if (reader.start == reader.filled) {
        return std::nullopt;
      }
      return take_line(reader, reader.filled);
    }
    const std::size_t searched_from_start = searched - reader.start;
    read_more(reader);
    searched = reader.start + searched_from_start;
  }
}

std::optional<std::string_view> read_line(player_streams& io) {
  const std::optional<std::string_view> line = read_line(io.in);
  if (line && io.in_is_terminal && !line->ends_with('\n')) {
    io.screen_line_open = true;
  }
  return line;
}

void write_message(player_streams& io,
                   std::initializer_list<std::string_view> parts) {
  const std::string_view line_feed = line_feed_owed(io, io.out_is_terminal);
  if (const int error = write_all(io.out, line_feed, parts); error != 0) {
    throw_failure("cannot write standard output", error);
  }
}

void write_diagnostic(player_streams& io,
                      std::initializer_list<std::string_view> parts) {
  const std::string_view line_feed = line_feed_owed(io, io.err_is_terminal);
  static_cast<void>(write_all(io.err, line_feed, parts));
}

void throw_failure(std::string_view what_failed, int error) {
  std::string message(what_failed);
  message += ": ";
  message += std::strerror(error);
  throw std::runtime_error(message);
}

player_streams standard_streams() {
  player_streams io;
  io.in.fd = STDIN_FILENO;
  io.out = STDOUT_FILENO;
  io.err = STDERR_FILENO;
  io.in_is_terminal = ::isatty(STDIN_FILENO) == 1;
  io.out_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  io.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
  return io;
}

void end_streams(player_streams& io) {
  // The bytes read past the last line handed out go back to the open file,
  // for whatever reads it next. An input that cannot seek keeps them.
  const auto unread = static_cast<off_t>(io.in.filled - io.in.start);
  if (unread != 0 && ::lseek(io.in.fd, -unread, SEEK_CUR) < 0 &&
      errno != ESPIPE) {
    throw_failure("cannot read standard input", errno);
  }
  // On Linux the descriptor is gone even when close is interrupted, so only
  // a real failure counts.
  if (::close(io.out) != 0 && errno != EINTR) {
    throw_failure("cannot write standard output", errno);
  }
}
