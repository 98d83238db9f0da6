// SPDX-License-Identifier: MIT
// The unit tests of player_streams: the messages written to the player's
// streams, and the streams ended.
#include "player_streams.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "expect_thrown.h"
#include "file_in_memory.h"
#include "memory_streams.h"
#include "pipes.h"
#include "unique_fd.h"

namespace {

// Streams whose input is `in` and whose output is a file in memory of its
// own, which end_streams closes.
player_streams streams_reading(int in, std::size_t first_size) {
  player_streams io;
  io.in.fd = in;
  io.in.first_size = first_size;
  io.out = file_in_memory().release();
  io.err = -1;
  return io;
}

TEST(EndStreams, GivesBackWhatFollowsTheLastLineRead) {
  // However the bytes arrived, a file's offset ends just past the last line
  // handed out, and the rest is there for the next reader of the file.
  const std::string rest = "after\n" + std::string(200'000, 'x');
  for (const std::size_t first_size : {std::size_t{3}, first_read_size}) {
    SCOPED_TRACE(first_size);
    const unique_fd file = file_holding("5\nq\n" + rest);
    const int in = file.get();
    player_streams io = streams_reading(in, first_size);
    EXPECT_EQ("5\n", read_line(io.in));
    EXPECT_EQ("q\n", read_line(io.in));
    end_streams(io);
    EXPECT_EQ(4, ::lseek(in, 0, SEEK_CUR));
    EXPECT_EQ(rest, rest_of(in));
  }
}

TEST(EndStreams, LeavesAnInputThatCannotSeek) {
  pipe_ends pipe = make_pipe();
  ASSERT_EQ(4, ::write(pipe.write.get(), "q\nx\n", 4));
  player_streams io = streams_reading(pipe.read.get(), first_read_size);
  EXPECT_EQ("q\n", read_line(io.in));
  EXPECT_NO_THROW(end_streams(io));
  // The pipe is still open, and what comes after is for the next reader.
  ASSERT_EQ(2, ::write(pipe.write.get(), "y\n", 2));
  pipe.write.reset();
  EXPECT_EQ("y\n", rest_of(pipe.read.get()));
}

TEST(EndStreams, ThrowsWhenTheSeekOrTheCloseFails) {
  player_streams unseekable;
  unseekable.in.filled = 2;  // two bytes to give back to no file
  // The output, which end_streams does not reach once the bytes cannot be
  // given back.
  const unique_fd unseekable_out = file_in_memory();
  unseekable.out = unseekable_out.get();
  player_streams unclosable;  // no file to close
  const struct {
    player_streams* io;
    const char* failure;
  } cases[] = {
      {&unseekable, "cannot read standard input: Bad file descriptor"},
      {&unclosable, "cannot write standard output: Bad file descriptor"},
  };
  for (const auto& sample : cases) {
    expect_thrown(sample.failure, [&sample] { end_streams(*sample.io); });
  }
}

TEST(WriteMessage, WritesAllPartsInOrderAndThrowsOnFailure) {
  memory_streams io("");
  write_message(io.streams(), {"one ", "", "two\n"});
  write_diagnostic(io.streams(), {"three", " four\n"});
  EXPECT_EQ("one two\n", io.out());
  EXPECT_EQ("three four\n", io.err());
  player_streams broken;
  write_diagnostic(broken, {"ignored\n"});
  expect_thrown("cannot write standard output: Bad file descriptor",
                [&broken] { write_message(broken, {"lost\n"}); });
}

}  // namespace
