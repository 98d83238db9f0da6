// SPDX-License-Identifier: MIT
// The game on a pseudo-terminal, as a player at a keyboard meets it: the
// terminal echoes what is typed, and Ctrl-D ends the input.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "e2e_support.h"

namespace {

TEST(Terminal, PlaysAndStopsOnControlD) {
  if (const auto why = cannot_run(test_need::pseudo_terminal)) {
    GTEST_SKIP() << *why;
  }
  std::optional<pseudo_terminal> opened = open_pseudo_terminal();
  ASSERT_TRUE(opened);
  const int master = opened->master.get();
  const std::string& terminal = opened->path;
  child_plan plan;
  plan.in = stream_plan::file(terminal, O_RDWR);
  plan.out = stream_plan::file(terminal, O_RDWR);
  plan.err = stream_plan::file(terminal, O_RDWR);
  plan.own_session = true;
  child_process child = start_velmora(plan);
  const auto deadline = clock_type::now() + std::chrono::seconds(60);

  std::string screen;
  EXPECT_TRUE(read_until(master, screen, "numbers:\r\n", deadline));
  ASSERT_EQ(2, ::write(master, "1\n", 2));
  EXPECT_TRUE(read_until(master, screen, "Type 0 in binary\r\n", deadline));
  ASSERT_EQ(4, ::write(master, "abc\n", 4));
  EXPECT_TRUE(read_until(master, screen, "not a number!\r\n", deadline));
  ASSERT_EQ(2, ::write(master, "0\n", 2));
  EXPECT_TRUE(
      read_until(master, screen, "is 0!\r\nType 0 in binary\r\n", deadline));
  ASSERT_EQ(1, ::write(master, "\x04", 1));  // Ctrl-D at the start of a line
  EXPECT_TRUE(read_until(master, screen, "Stopping...\r\n", deadline));
  const child_outcome outcome = finish(child, "", deadline);

  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ(
      "Welcome to velmora! Type \"quit\" anytime to stop playing.\r\n"
      "Provide an upward limit for generated numbers:\r\n"
      "1\r\nType 0 in binary\r\n"
      "abc\r\nabc\r\n is not a number!\r\n"
      "0\r\nThat's correct! 0 in binary is 0!\r\nType 0 in binary\r\n"
      "Stopping...\r\n",
      screen);
}

}  // namespace
