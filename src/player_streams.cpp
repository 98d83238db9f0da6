#include "player_streams.h"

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
  int c = 0;
  while ((c = std::getc(in)) != EOF) {
    line.push_back(static_cast<char>(c));
    if (c == '\n') {
      return true;
    }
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
