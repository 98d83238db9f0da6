// SPDX-License-Identifier: MIT
// The game's three standard streams as files in memory, for playing the
// prompt or the whole game in a test or a fuzz target: the input is given up
// front, and what was written can be read back.
#pragma once

#include <string>
#include <string_view>

#include "file_in_memory.h"
#include "player_streams.h"
#include "unique_fd.h"

class memory_streams {
 public:
  // Throws std::system_error when the files cannot be made.
  explicit memory_streams(std::string_view input);

  player_streams& streams() { return streams_; }
  // What was written to standard output and error. Throws std::system_error
  // when it cannot be read back.
  std::string out() const { return contents(out_.get()); }
  std::string err() const { return contents(err_.get()); }

  // Empties the file of `fd`, so that it can be written again from the
  // start. Throws std::system_error when that fails.
  static void empty(int fd);

 private:
  unique_fd in_;
  unique_fd out_;
  unique_fd err_;
  player_streams streams_;
};
