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

// Every line `reader` reads, to the end of its input.
std::vector<std::string> all_lines(line_reader& reader) {
  std::vector<std::string> lines;
  while (const std::optional<std::string_view> line = read_line(reader)) {
    lines.emplace_back(*line);
  }
  return lines;
}

TEST(ReadLine, ReadsEachLineWithItsLineFeedAndKeepsEveryByte) {
  const struct {
    std::string_view input;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n", {"\n"}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\nlast", {"a\n", "last"}},
      {"\r\n\n", {"\r\n", "\n"}},
      // A byte order mark at the start is a character of the first line.
      {"\xEF\xBB\xBF"
       "16\n",
       {"\xEF\xBB\xBF"
        "16\n"}},
      {std::string_view("nul\0inside\n\0", 12),
       {std::string("nul\0inside\n", 11), std::string(1, '\0')}},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(testing::PrintToString(sample.input));
    line_reader reader{.fd = file_holding(sample.input)};
    EXPECT_EQ(sample.lines, all_lines(reader));
    EXPECT_EQ(std::nullopt, read_line(reader)) << "the end stays the end";
    ::close(reader.fd);
  }
}

TEST(ReadLine, ReadsLinesAroundEveryStepOfTheBuffer) {
  // The buffer grows by doubling from its first size: a line one byte short
  // of a step, one that fills it, and one a byte longer, each with and
  // without a line feed, then a line after it. In the sanitizer and valgrind
  // builds a read or a write past the buffer shows here.
  for (const std::size_t step :
       {first_read_size, 2 * first_read_size, 4 * first_read_size}) {
    for (const std::size_t length : {step - 1, step, step + 1}) {
      for (const bool line_feed : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << length << " bytes, line feed " << line_feed);
        std::string first(length, 'x');
        first.back() = line_feed ? '\n' : 'y';
        std::vector<std::string> expected{first};
        std::string input = first;
        if (line_feed) {
          expected.emplace_back("next\n");
          input += "next\n";
        }
        line_reader reader{.fd = file_holding(input)};
        EXPECT_TRUE(all_lines(reader) == expected);
        ::close(reader.fd);
      }
    }
  }
}

TEST(ReadLine, LeavesNoByteOfALineBehindWhenTheBufferMoves) {
  // Many short lines, so that lines straddle the end of each read.
  std::string input;
  std::vector<std::string> expected;
  for (int i = 0; i < 40'000; ++i) {
    expected.push_back("line " + std::to_string(i) + "\n");
    input += expected.back();
  }
  line_reader reader{.fd = file_holding(input)};
  EXPECT_TRUE(all_lines(reader) == expected);
  ::close(reader.fd);
}

TEST(ReadLine, ReadsTheSameLinesWhateverEachReadTakes) {
  // Reads of a few bytes split every line across reads, and a buffer that
  // starts at a byte or two grows many times within the first lines.
  const std::vector<std::string> expected = {
      "1\n",      "\n",
      "quit\r\n", std::string(100, 'x') + "\n",
      "0\n",      std::string(1000, 'y') + "\n",
      "last"};
  std::string input;
  for (const std::string& line : expected) {
    input += line;
  }
  for (std::size_t first_size = 1; first_size <= 3; ++first_size) {
    for (std::size_t most_per_read = 1; most_per_read <= 7; ++most_per_read) {
      SCOPED_TRACE(testing::Message() << "first size " << first_size
                                      << ", reads of " << most_per_read);
      line_reader reader{.fd = file_holding(input),
                         .first_size = first_size,
                         .most_per_read = most_per_read};
      EXPECT_EQ(expected, all_lines(reader));
      ::close(reader.fd);
    }
  }
}

TEST(ReadLine, ThrowsWhenReadingFails) {
  line_reader reader{.fd = -1};
  try {
    static_cast<void>(read_line(reader));
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ("cannot read standard input: Bad file descriptor",
                 failure.what());
  }
}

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
