// SPDX-License-Identifier: MIT
// The unit tests of line_reader: lines read into the one buffer, and what
// was read past the last line given back.
#include "line_reader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expect_thrown.h"
#include "file_in_memory.h"
#include "pipes.h"
#include "same_text.h"
#include "sanitizer_build.h"
#include "unique_fd.h"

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
    const unique_fd input = file_holding(sample.input);
    line_reader reader{.fd = input.get()};
    EXPECT_EQ(sample.lines, all_lines(reader));
    EXPECT_EQ(std::nullopt, read_line(reader)) << "the end stays the end";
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
        const unique_fd file = file_holding(input);
        line_reader reader{.fd = file.get()};
        EXPECT_TRUE(same_lines(expected, all_lines(reader)));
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
  const unique_fd file = file_holding(input);
  line_reader reader{.fd = file.get()};
  EXPECT_TRUE(same_lines(expected, all_lines(reader)));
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
      const unique_fd file = file_holding(input);
      line_reader reader{.fd = file.get(),
                         .first_size = first_size,
                         .most_per_read = most_per_read};
      EXPECT_EQ(expected, all_lines(reader));
    }
  }
}

TEST(ReadLine, ThrowsWhenReadingFails) {
  line_reader reader{.fd = -1};
  expect_thrown("cannot read standard input: Bad file descriptor",
                [&reader] { static_cast<void>(read_line(reader)); });
}

TEST(ReadLine, ReadsFromWhereTheInputStandsAndGivesBackWhatItDidNotHandOut) {
  // As after `{ head -n 1; velmora; } < file`: the reader starts at the
  // offset that an earlier reader left, whatever its place in a cache line,
  // with lines that cross many reads.
  const std::string lines = "first\n" + std::string(100'000, 'x') + "\n5\n";
  for (const off_t offset : {off_t{0}, off_t{1}, off_t{63}, off_t{4097}}) {
    SCOPED_TRACE(offset);
    const unique_fd file =
        file_holding(std::string(static_cast<std::size_t>(offset), '-') +
                     lines + "q\nrest\n");
    const int fd = file.get();
    ASSERT_EQ(offset, ::lseek(fd, offset, SEEK_SET));
    line_reader reader{.fd = fd, .most_per_read = 1000};
    reader.position = offset_of(fd);
    EXPECT_EQ(static_cast<std::size_t>(offset), reader.position);
    EXPECT_EQ("first\n", read_line(reader));
    EXPECT_EQ(std::string(100'000, 'x') + "\n", read_line(reader));
    EXPECT_EQ("5\n", read_line(reader));
    EXPECT_EQ("q\n", read_line(reader));
    EXPECT_EQ(0, give_back_unread(reader));
    EXPECT_EQ("rest\n", rest_of(fd));
  }
}

TEST(ReadLine, StartsAnInputThatCannotSeekAtZero) {
  const pipe_ends pipe = make_pipe();
  EXPECT_EQ(0U, offset_of(pipe.read.get()));
}

TEST(ReserveFirstRead, SaysWhenThereIsNoMemoryForIt) {
  if (built_with_address_sanitizer()) {
    GTEST_SKIP() << "AddressSanitizer stops the program at an allocation of "
                    "more than it can ever give, instead of refusing it";
  }
  if (sizeof(void*) < 8) {
    GTEST_SKIP() << "a 32-bit address space may have room for the half of "
                    "it that the test asks for";
  }
  // Half the address space of a 64-bit machine, more than its kernel maps.
  line_reader reader{.first_size = static_cast<std::size_t>(
                         std::numeric_limits<std::ptrdiff_t>::max())};
  EXPECT_FALSE(reserve_first_read(reader));
  EXPECT_EQ(0U, reader.capacity);
  line_reader fine;
  EXPECT_TRUE(reserve_first_read(fine));
  EXPECT_EQ(first_read_size, fine.capacity);
  EXPECT_TRUE(reserve_first_read(fine)) << "a reader with memory keeps it";
}

}  // namespace
