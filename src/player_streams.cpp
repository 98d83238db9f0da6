// SPDX-License-Identifier: MIT
#include "player_streams.h"

#include <unistd.h>

#include "system_calls.h"

namespace {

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

}  // namespace

player_streams standard_streams() {
  player_streams io;
  io.in.fd = STDIN_FILENO;
  io.in.position = offset_of(STDIN_FILENO);
  io.out = STDOUT_FILENO;
  io.err = STDERR_FILENO;
  io.in_is_terminal = ::isatty(STDIN_FILENO) == 1;
  io.out_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  io.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
  return io;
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

void end_streams(player_streams& io) {
  if (const int error = give_back_unread(io.in); error != 0) {
    throw_failure("cannot read standard input", error);
  }
  if (const int error = close_stream(io.out); error != 0) {
    throw_failure("cannot write standard output", error);
  }
}
