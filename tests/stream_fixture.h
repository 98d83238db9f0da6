// SPDX-License-Identifier: MIT
// In-memory standard streams for playing the prompt or the whole game in a
// test: the input is given up front, and what was written can be read back.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "player_streams.h"

class stream_fixture {
 public:
  explicit stream_fixture(std::string_view input);

  player_streams streams() const { return {in_.get(), out_.get(), err_.get()}; }
  std::string out() const { return contents(out_.get()); }
  std::string err() const { return contents(err_.get()); }

 private:
  struct closer {
    void operator()(std::FILE* file) const {
      static_cast<void>(std::fclose(file));
    }
  };
  using file = std::unique_ptr<std::FILE, closer>;

  static std::string contents(std::FILE* file);

  file in_;
  file out_;
  file err_;
};
