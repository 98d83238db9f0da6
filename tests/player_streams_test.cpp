// SPDX-License-Identifier: MIT
#include "player_streams.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "stream_fixture.h"

namespace {

// Streams whose input is `in` and whose output is a file in memory of its
// own, so that end_streams may close it.
player_streams streams_reading(int in, std::size_t first_size) {
  player_streams io;
  io.in.fd = in;
  io.in.first_size = first_size;
  io.out = file_holding("");
  io.err = -1;
  return io;
}

TEST(EndStreams, GivesBackWhatFollowsTheLastLineRead) {
  // However the bytes arrived, a file's offset ends just past the last line
  // handed out, and the rest is there for the next reader of the file.
  const std::string rest = "after\n" + std::string(200'000, 'x');
  for (const std::size_t first_size : {std::size_t{3}, first_read_size}) {
    SCOPED_TRACE(first_size);
    const int in = file_holding("5\nq\n" + rest);
    player_streams io = streams_reading(in, first_size);
    EXPECT_EQ("5\n", read_line(io.in));
    EXPECT_EQ("q\n", read_line(io.in));
    end_streams(io);
    EXPECT_EQ(4, ::lseek(in, 0, SEEK_CUR));
    EXPECT_EQ(rest, rest_of(in));
    ::close(in);
  }
}

TEST(EndStreams, LeavesAnInputThatCannotSeek) {
  std::array<int, 2> ends{};
  ASSERT_EQ(0, ::pipe(ends.data()));
  ASSERT_EQ(4, ::write(ends[1], "q\nx\n", 4));
  player_streams io = streams_reading(ends[0], first_read_size);
  EXPECT_EQ("q\n", read_line(io.in));
  EXPECT_NO_THROW(end_streams(io));
  // The pipe is still open, and what comes after is for the next reader.
  ASSERT_EQ(2, ::write(ends[1], "y\n", 2));
  ::close(ends[1]);
  EXPECT_EQ("y\n", rest_of(ends[0]));
  ::close(ends[0]);
}

TEST(EndStreams, ThrowsWhenTheSeekOrTheCloseFails) {
  player_streams unseekable;
  unseekable.in.filled = 2;  // two bytes to give back to no file
  unseekable.out = file_holding("");
  player_streams unclosable;  // no file to close
  const struct {
    player_streams* io;
    const char* failure;
  } cases[] = {
      {&unseekable, "cannot read standard input: Bad file descriptor"},
      {&unclosable, "cannot write standard output: Bad file descriptor"},
  };
  for (const auto& sample : cases) {
    try {
      end_streams(*sample.io);
      ADD_FAILURE() << "no failure: " << sample.failure;
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(sample.failure, failure.what());
    }
  }
  ::close(unseekable.out);
}

TEST(WriteMessage, WritesAllPartsInOrderAndThrowsOnFailure) {
  stream_fixture io("");
  write_message(io.streams(), {"one ", "", "two\n"});
  write_diagnostic(io.streams(), {"three", " four\n"});
  EXPECT_EQ("one two\n", io.out());
  EXPECT_EQ("three four\n", io.err());
  player_streams broken;
  write_diagnostic(broken, {"ignored\n"});
  try {
    write_message(broken, {"lost\n"});
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ("cannot write standard output: Bad file descriptor",
                 failure.what());
  }
}

}  // namespace
