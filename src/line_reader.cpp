// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>

#include "system_calls.h"

namespace {

// Grows the reader's buffer to its first size, or to twice its size.
// Returns false when there is no memory for it.
bool grow(line_reader& reader) {
  const std::size_t capacity =
      reader.capacity == 0 ? reader.first_size : 2 * reader.capacity;
  // The size doubled wraps only past any address space, which no test can
  // fill.
  if (capacity <= reader.capacity) {  // GCOVR_EXCL_BR_LINE: as said above
    return false;                     // GCOVR_EXCL_LINE: as said above
  }
  // The block goes to reader.bytes, which frees it, as cppcheck (from
  // version 2.17 on) does not see: it would have it point to const.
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

// The buffer grows by realloc, which moves a large block's pages rather than
// copying them. Each read lands at the place in a 64-byte cache line that
// its bytes have in the kernel's own copy of the input, from which the
// kernel copies them fastest (bench/run's figures for a long line, from a
// file and through a pipe in pieces of an odd size, show when it does not):
// the reader's position modulo 64. That is exact for a file, whose offset
// the position starts at; for a pipe it takes the writer to have filled
// whole pages, as a writer of large blocks does. Where it does not hold, the
// lines read are the same; only the copy may be slower. So the buffer may
// hold up to 63 bytes more than the line.
constexpr std::size_t cache_line = 64;

// The offset below `cache_line` at which the bytes not yet handed out stand
// at the place in a cache line that their place in the input gives them.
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
  const std::span<char> room(
      reader.bytes.get() + reader.filled,
      std::min(reader.capacity - reader.filled, reader.most_per_read));
  const ssize_t got = read_some(reader.fd, room);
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

std::size_t offset_of(int fd) noexcept {
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  return offset < 0 ? 0 : static_cast<std::size_t>(offset);
}

int give_back_unread(line_reader& reader) {
  const auto unread = static_cast<off_t>(reader.filled - reader.start);
  if (unread != 0 && ::lseek(reader.fd, -unread, SEEK_CUR) < 0 &&
      errno != ESPIPE) {
    return errno;
  }
  return 0;
}
