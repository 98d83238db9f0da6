// SPDX-License-Identifier: MIT
// Standard streams in files in memory, for playing the prompt or the whole
// game in a test or a fuzz target: the input is given up front, and what
// was written can be read back.
#pragma once

#include <string>
#include <string_view>

#include "file_in_memory.h"
#include "player_streams.h"

class stream_fixture {
 public:
  explicit stream_fixture(std::string_view input);
  ~stream_fixture();
  stream_fixture(const stream_fixture&) = delete;
  stream_fixture& operator=(const stream_fixture&) = delete;

  player_streams& streams() { return streams_; }
  std::string out() const { return contents(streams_.out); }
  std::string err() const { return contents(streams_.err); }

  // Empties the file of `fd`, so that it can be written again from the
  // start.
  static void empty(int fd);

 private:
  player_streams streams_;
};
