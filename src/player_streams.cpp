// SPDX-License-Identifier: MIT
#include "player_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

[[noreturn]] void throw_stream_failure(const char* what_failed, int error) {
  throw std::runtime_error(std::string(what_failed) + ": " +
                           std::strerror(error));
}

}  // namespace

std::string_view text_of(const line_buffer& line) {
  return {line.bytes.get(), line.size};
}

namespace {

// Makes room for `wanted` bytes in all. realloc moves a large block's pages
// instead of copying them, which std::string cannot do.
void reserve(line_buffer& line, std::size_t wanted) {
  if (wanted <= line.capacity) {
    return;
  }
  const std::size_t capacity = std::max(wanted, 2 * line.capacity);
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): realloc is the point here
  void* const grown = std::realloc(line.bytes.get(), capacity);
  if (grown == nullptr) {
    throw std::bad_alloc();
  }
  static_cast<void>(line.bytes.release());
  line.bytes.reset(static_cast<char*>(grown));
  line.capacity = capacity;
}

}  // namespace

void append(line_buffer& line, std::string_view text) {
  reserve(line, line.size + text.size());
  std::memcpy(line.bytes.get() + line.size, text.data(), text.size());
  line.size += text.size();
}

bool read_line(std::FILE* in, line_buffer& line) {
  line.size = 0;
  // Short lines take one small step; long ones take ever larger steps, so
  // the time is linear in the length of the line.
  constexpr std::size_t first_step = 64;
  constexpr std::size_t largest_step = std::size_t{1} << 20U;
  for (std::size_t step = first_step;;
       step = std::min(2 * step, largest_step)) {
    // fgets stops after a line feed, at the end of input or when the room is
    // full, and puts a NUL after what it read. A line may hold NULs of its
    // own, so the room is filled with line feeds first: the first line feed
    // in it is then either the line's own, followed by the NUL, or the
    // first one not written over, preceded by it.
    reserve(line, line.size + step);
    char* const room = line.bytes.get() + line.size;
    std::memset(room, '\n', step);
    if (std::fgets(room, static_cast<int>(step), in) == nullptr) {
      break;
    }
    const char* const line_feed =
        static_cast<const char*>(std::memchr(room, '\n', step));
    if (line_feed == nullptr) {
      line.size += step - 1;  // the room is full: read on
      continue;
    }
    const auto upto_line_feed = static_cast<std::size_t>(line_feed - room);
    if (upto_line_feed + 1 < step && line_feed[1] == '\0') {
      line.size += upto_line_feed + 1;
      return true;
    }
    // Stopped short of the room's end with no line feed: the input ended,
    // or reading it failed.
    line.size += upto_line_feed - 1;
    break;
  }
  if (std::ferror(in) != 0) {
    throw_stream_failure("cannot read standard input", errno);
  }
  return line.size != 0;
}

void write_message(std::FILE* out, std::string_view message) {
  errno = 0;
  const std::size_t written =
      std::fwrite(message.data(), 1, message.size(), out);
  if (written != message.size() || std::fflush(out) != 0) {
    throw_stream_failure("cannot write standard output", errno);
  }
}

void write_complaint(std::FILE* err, std::string_view message) {
  static_cast<void>(std::fwrite(message.data(), 1, message.size(), err));
}

void close_output(std::FILE* out) {
  errno = 0;
  if (std::fclose(out) != 0) {
    throw_stream_failure("cannot write standard output", errno);
  }
}
