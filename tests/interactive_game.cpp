// SPDX-License-Identifier: MIT
#include "interactive_game.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>

#include "game_texts.h"

// Finishes a child with a positive pid under the deadline that next_line() also uses.
interactive_game::~interactive_game() {
  if (child_.pid > 0) {
    finish(child_, "", deadline_);
  }
}

std::string interactive_game::next_line() {
  if (read_until(child_.from_stdout.get(), pending_, "\n", deadline_) !=
      read_result::found) {
    return "";
  }
  // A read may bring more than one line: from "ab\ncd", "ab\n" is returned and "cd" waits in
  // pending_.
  const std::size_t length = pending_.find('\n') + 1;
  std::string line = pending_.substr(0, length);
  pending_.erase(0, length);
  return line;
}

bool interactive_game::send(std::string_view text) const {
  const ssize_t written =
      ::write(child_.to_stdin.get(), text.data(), text.size());
  EXPECT_EQ(static_cast<ssize_t>(text.size()), written)
      << "the game did not take " << testing::PrintToString(text);
  return written == static_cast<ssize_t>(text.size());
}

std::uint32_t interactive_game::question() {
  const std::string line = next_line();
  constexpr std::string_view prefix = "Type ";
  std::uint32_t n = 0;
  if (line.starts_with(prefix)) {
    std::from_chars(line.data() + prefix.size(), line.data() + line.size(), n);
  }
  // A line without a number fails here too: "" leaves n at 0, and the text expected is then "Type
  // 0 in binary\n".
  EXPECT_EQ(question_about(n), line);
  return n;
}

void interactive_game::stop_at_next_question(std::string_view lines,
                                             std::string_view err) {
  question();
  send(lines);
  // Lines before the stop word may draw only complaints, as a verdict would be read here instead.
  EXPECT_EQ(stopping, next_line());
  const child_outcome outcome = wait_for_end();
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(err, outcome.err);
}
