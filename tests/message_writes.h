// SPDX-License-Identifier: MIT
// The writes a message takes, as the end-to-end tests check them: lines
// whose complaint is of a given size, and the check of the sizes of a
// stream's writes, as strace counts them, against the messages they make.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// A line of input and the complaint about it.
struct junk_line {
  std::string line;
  std::string complaint;
};

// A line whose complaint is `complaint_size` bytes: `head`, quoted in the
// complaint as `quoted_head`, then as many x as it takes, then a character
// of four bytes, U+1F600, which ends its text, before its line feed.
junk_line line_of_complaint_size(std::size_t complaint_size,
                                 std::string_view head = "",
                                 std::string_view quoted_head = "");

// How a message of `size` bytes leaves: in one write, or in pieces, one or
// more, the last of which carries its last `suffix` bytes whole.
struct expected_writes {
  std::size_t size;
  bool in_one_write;
  std::size_t suffix = 0;
};

// Checks that `writes`, the sizes of a stream's writes in order, make the
// messages of `messages`, each in one write or in pieces as it says.
void expect_writes(std::span<const std::size_t> writes,
                   std::span<const expected_writes> messages);
