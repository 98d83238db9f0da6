// SPDX-License-Identifier: MIT
// The three streams the game talks to the player through, and the only code
// that reads or writes them. They are used as file descriptors, with no
// buffering of their own: every message leaves as it is written. A stream
// that is not ready (one a parent process left non-blocking) is waited for,
// and a failure of that wait is the stream's failure; an interrupted call is
// made again; a short write is followed by the rest, and a write that takes
// nothing fails as on a full device (ENOSPC). A failure of the input or the
// output stream is thrown as by throw_failure.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

// How much the reader asks for at a time at first; it grows from there.
inline constexpr std::size_t first_read_size = std::size_t{64} << 10U;

// The player's input, read a line at a time into one buffer that serves the
// whole game. The buffer grows with the longest line; `realloc` moves a
// large block's pages rather than copying them, so that a line of any length
// costs about its own length in memory. Each read lands at the place in a
// 64-byte cache line that its position in the input gives it (`position`
// modulo 64), where the kernel copies it several times faster than
// elsewhere: for a file, and for a pipe written a page at a time, that is
// the place the bytes have in the kernel's own copy. So the buffer may hold
// up to 63 bytes more than the line.
struct line_reader {
  struct release {
    void operator()(char* block) const { std::free(block); }
  };
  int fd = -1;
  // The buffer's first size, and the most one read asks for. The game keeps
  // the defaults; the tests and the fuzzer make them small, so that lines
  // arrive in many reads and the buffer grows.
  std::size_t first_size = first_read_size;
  std::size_t most_per_read = std::numeric_limits<std::size_t>::max();
  std::unique_ptr<char, release> bytes{};
  std::size_t capacity = 0;
  std::size_t start = 0;   // the first byte not yet handed out as a line
  std::size_t filled = 0;  // the bytes read so far
  // Where the next byte read stands in the input: the bytes read from `fd`,
  // less those given back to it.
  std::size_t position = 0;
  bool ended = false;  // a read found the end of the input
};

struct player_streams {
  line_reader in;
  int out = -1;
  int err = -1;
  // Which of the streams are terminals. On a terminal, what the player
  // typed is quoted with what the terminal would act on or draw as nothing
  // made visible, and a message starts on a screen line of its own.
  bool in_is_terminal = false;
  bool out_is_terminal = false;
  bool err_is_terminal = false;
  // The player ended a line at the terminal without a line feed (with
  // Ctrl-D): the terminal's echo of it leaves the cursor on its screen
  // line, which the next message written to a terminal ends first.
  bool screen_line_open = false;
};

// The process's standard input, output and error, and which of them are
// terminals, as they are when the game starts.
player_streams standard_streams();

// Reads the next line from `reader`: every byte up to and including the next
// line feed, or up to the end of the input when no line feed follows. Any
// byte, NUL included, is part of the line. Returns nullopt at the end of the
// input, when no byte is left. The view points into the reader's buffer and
// stays valid until the next call with the same reader. Throws when reading
// fails, and std::bad_alloc when memory runs out.
std::optional<std::string_view> read_line(line_reader& reader);

// Reads the player's next line from `io.in` as read_line does. A line that
// ends without a line feed on a terminal leaves `io.screen_line_open`.
std::optional<std::string_view> read_line(player_streams& io);

// Takes the memory for the first read now, if the reader has none yet.
// Returns false when there is no memory for it: then the C++ runtime may
// have found none for its exceptions either, so the caller reports it
// without throwing.
bool reserve_first_read(line_reader& reader);

// Writes `parts` one after the other to `io.out` as one message: in one
// write whenever the stream takes it whole. When the player's last line left
// its screen line open (`io.screen_line_open`) and `io.out` is a terminal,
// the message starts with a line feed, as a shell's prompt does after output
// without one, and the screen line is closed; a message to a stream that is
// not a terminal leaves it open. Throws when the write fails.
// REQUIRES: four parts at the most.
void write_message(player_streams& io,
                   std::initializer_list<std::string_view> parts);

// Writes `parts` to `io.err` as write_message writes to `io.out`. A failure
// is ignored: there is no better place left to report it.
void write_diagnostic(player_streams& io,
                      std::initializer_list<std::string_view> parts);

// Throws std::runtime_error whose what() is `what_failed`, ": " and the
// system's description of `error`: the form of every failure the game
// reports, such as "cannot write standard output: No space left on device".
[[noreturn]] void throw_failure(std::string_view what_failed, int error);

// Ends `io`'s input and output once the game is over. The offset of the
// input goes back to just past the last line read from it, so that whatever
// reads the same open file next (the next command of a shell script) gets
// every byte the game did not use; an input that cannot seek, such as a pipe
// or a terminal, is left as it is. The output is closed, so that a failure
// the system reports only at the close (as network file systems do) is still
// reported. Throws when the seek fails otherwise, or the close fails. Neither
// `io.in` nor `io.out` may be used after it; `io.err` may.
void end_streams(player_streams& io);
