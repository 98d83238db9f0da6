#include "player_streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void throw_stream_failure(const char* what_failed, int error) {
  throw std::runtime_error(std::string(what_failed) + ": " +
                           std::strerror(error));
}

}  // namespace

bool read_line(std::FILE* in, std::string& line) {
  line.clear();
  // Short lines take one small step; long ones take ever larger steps, so
  // the time is linear in the length of the line.
  constexpr std::size_t first_step = 128;
  constexpr std::size_t largest_step = std::size_t{1} << 20U;
  for (std::size_t step = first_step;;
       step = std::min(2 * step, largest_step)) {
    const std::size_t start = line.size();
    // fgets stops after a line feed, at the end of input or when the room is
    // full, and puts a NUL after what it read. A line may hold NULs of its
    // own, so the room is filled with line feeds first: the first line feed
    // in it is then either the line's own, followed by the NUL, or the
    // first one not written over, preceded by it.
    line.resize(start + step, '\n');
    char* const room = line.data() + start;
    if (std::fgets(room, static_cast<int>(step), in) == nullptr) {
      line.resize(start);
      break;
    }
    const char* const line_feed =
        static_cast<const char*>(std::memchr(room, '\n', step));
    if (line_feed == nullptr) {
      line.resize(start + step - 1);  // the room is full: read on
      continue;
    }
    const auto upto_line_feed = static_cast<std::size_t>(line_feed - room);
    if (upto_line_feed + 1 < step && line_feed[1] == '\0') {
      line.resize(start + upto_line_feed + 1);
      return true;
    }
    // Stopped short of the room's end with no line feed: the input ended,
    // or reading it failed.
    line.resize(start + upto_line_feed - 1);
    break;
  }
  if (std::ferror(in) != 0) {
    throw_stream_failure("cannot read standard input", errno);
  }
  return !line.empty();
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
