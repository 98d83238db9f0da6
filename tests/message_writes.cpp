// SPDX-License-Identifier: MIT
#include "message_writes.h"

#include <gtest/gtest.h>

#include "game_texts.h"

junk_line line_of_complaint_size(std::size_t complaint_size,
                                 std::string_view head,
                                 std::string_view quoted_head) {
  constexpr std::string_view last = "\U0001F600";
  // The sizes taken off are those of the rest of the complaint: a size of 100 with an empty
  // quoted_head leaves 100 - 0 - 4 - 1 - 18 = 77 fillers. A complaint_size below
  // quoted_head.size() + 23 would wrap around.
  const std::string filler(complaint_size - quoted_head.size() - last.size() -
                               1 - not_a_number.size(),
                           'x');
  const std::string text = filler + std::string(last);
  return {std::string(head) + text + "\n",
          std::string(quoted_head) + text + "\n" + not_a_number};
}

void expect_writes(std::span<const std::size_t> writes,
                   std::span<const expected_writes> messages) {
  std::size_t next = 0;
  for (const expected_writes& message : messages) {
    SCOPED_TRACE(testing::Message() << "a message of " << message.size
                                    << " bytes, write " << next + 1);
    std::size_t written = 0;
    std::size_t pieces = 0;
    // Takes writes until they cover the message: sizes 10 and 5 match writes of 6, 4 and 5. A
    // write that runs on into the next message overshoots and fails the check below.
    while (written < message.size && next < writes.size()) {
      written += writes[next++];
      ++pieces;
    }
    EXPECT_EQ(message.size, written) << "the writes do not end with it";
    // When no writes were left, pieces is 0 and writes[next - 1] would not belong to this message.
    if (message.in_one_write) {
      EXPECT_EQ(1U, pieces);
    } else if (pieces != 0) {
      EXPECT_LE(message.suffix, writes[next - 1])
          << "the last piece does not carry the end whole";
    }
  }
  EXPECT_EQ(writes.size(), next) << "writes after the last message";
}
