// SPDX-License-Identifier: MIT
// The three streams the game talks to the player through, and the only code
// that reads or writes them. A failure of the input or the output stream is
// thrown as std::runtime_error whose what() is the whole message to show,
// such as "cannot write standard output: No space left on device".
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

struct player_streams {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

// The bytes of one line, NULs and all. The memory grows in place where the
// system can move pages rather than copy them, so that a line of any length
// costs about its own length, not twice that.
struct line_buffer {
  struct release {
    void operator()(char* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<char, release> bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

std::string_view text_of(const line_buffer& line);

// Appends `text` to `line`. Throws std::bad_alloc when memory runs out.
void append(line_buffer& line, std::string_view text);

// Reads one line from `in` into `line`: every byte up to and including the
// next line feed, or up to the end of input when no line feed follows. Any
// byte, NUL included, is part of the line. Returns false at the end of input,
// when the read yielded no bytes at all. Throws when reading fails, and
// std::bad_alloc when memory runs out.
bool read_line(std::FILE* in, line_buffer& line);

// Writes `message` to `out` in one call and passes it on at once, so that a
// player or a script on the other end has the whole message, and one message
// is one write when `out` is fully buffered. Throws when the write fails.
void write_message(std::FILE* out, std::string_view message);

// Writes `message` to `err` in one call. A failure is ignored: there is no
// better place left to report it.
void write_complaint(std::FILE* err, std::string_view message);

// Flushes and closes `out` once the game is over, so that output lost in the
// last flush is still reported. Throws when that fails.
void close_output(std::FILE* out);
