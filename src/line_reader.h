// SPDX-License-Identifier: MIT
// The player's input read a line at a time, into one buffer that serves the
// whole game, and what was read past the last line given back at the end.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

// How much the reader asks for at a time at first; it grows from there.
inline constexpr std::size_t first_read_size = std::size_t{64} << 10U;

// A reader of the lines of the input `fd`. The buffer grows with the longest
// line: a line of any length costs about its own length in memory, and up to
// 63 bytes more (line_reader.cpp says why).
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
  // Where the next byte read stands in the input: the input's offset when
  // the reading began (offset_of: 0 for an input that cannot seek), plus
  // the bytes read since.
  std::size_t position = 0;
  bool ended = false;  // a read found the end of the input
};

// Reads the next line from `reader`: every byte up to and including the next
// line feed, or up to the end of the input when no line feed follows. Any
// byte, NUL included, is part of the line. Returns nullopt at the end of the
// input, when no byte is left. The view points into the reader's buffer and
// stays valid until the next call with the same reader. Throws when reading
// fails ("cannot read standard input", as by throw_failure), and
// std::bad_alloc when memory runs out.
std::optional<std::string_view> read_line(line_reader& reader);

// Takes the memory for the first read now, if the reader has none yet.
// Returns false when there is no memory for it: then the C++ runtime may
// have found none for its exceptions either, so the caller reports it
// without throwing.
bool reserve_first_read(line_reader& reader);

// The offset of the open file `fd` now, where a reader of it starts; 0 when
// it cannot seek (a pipe, a terminal).
std::size_t offset_of(int fd) noexcept;

// Moves the offset of the reader's input back to just past the last line
// handed out, so that whatever reads the same open file next gets every byte
// the reader did not hand out; an input that cannot seek, such as a pipe or
// a terminal, is left as it is, and what was read of it is lost. Returns 0,
// or the errno of a failed seek. The reader may not be used after it.
int give_back_unread(line_reader& reader);
