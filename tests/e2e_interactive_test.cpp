// SPDX-License-Identifier: MIT
// Interactive play over pipes, reading each message before answering, and
// the writes each message takes.
#include <limits.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "game_texts.h"
#include "interactive_game.h"
#include "message_writes.h"
#include "same_text.h"
#include "session_checks.h"

namespace {

TEST(Interactive, JudgesRightAndWrongAnswersBelowALimitOf16) {
  interactive_game game;
  std::string said = game.next_line();
  said += game.next_line();
  EXPECT_EQ(welcome, said);
  game.send("16\n");
  for (int turn = 0; turn < 20; ++turn) {
    const std::uint32_t n = game.question();
    ASSERT_LT(n, 16U);
    const std::string right = binary_of(n);
    if (turn % 2 == 0) {
      game.send(turn % 4 == 0 ? right + "\n" : " 0" + right + " \n");
      EXPECT_EQ(verdict_about(true, n), game.next_line());
    } else {
      game.send(right + "1\n");
      EXPECT_EQ(verdict_about(false, n), game.next_line());
    }
  }
  game.stop_at_next_question("quit\n", "");
}

TEST(Interactive, PlaysNumbersFrom1024OnByTheirDigits) {
  interactive_game game;
  game.next_line();
  game.next_line();
  game.send("4294967295\n");
  for (int turn = 0; turn < 20; ++turn) {
    const std::uint32_t n = game.question();
    const std::string right = binary_of(n);
    switch (turn % 4) {
      case 0:
        game.send(right + "\n");
        EXPECT_EQ(verdict_about(true, n), game.next_line());
        break;
      case 1:
        game.send("\t+0000" + right + "\r\n");
        EXPECT_EQ(verdict_about(true, n), game.next_line());
        break;
      case 2:
        game.send(std::to_string(n) + "\n");
        EXPECT_EQ(verdict_about(false, n), game.next_line());
        break;
      default:
        // Longer than 32 bits and still a number, only a wrong one.
        game.send("1" + right + "\n");
        EXPECT_EQ(verdict_about(false, n), game.next_line());
        break;
    }
  }
  game.stop_at_next_question("-1\n:q\n", "-1\n" + not_a_number);
}

// The packets that arrived at `socket` so far.
std::vector<std::string> packets_at(int socket) {
  std::vector<std::string> packets;
  std::array<char, 8192> buffer{};
  // MSG_DONTWAIT ends the loop once the queue is empty, so call this only after the game is over,
  // or later packets are missed.
  for (ssize_t got = 0; (got = ::recv(socket, buffer.data(), buffer.size(),
                                      MSG_DONTWAIT)) > 0;) {
    packets.emplace_back(buffer.data(), static_cast<std::size_t>(got));
  }
  return packets;
}

// The lengths of `packets`.
std::vector<std::size_t> sizes_of(const std::vector<std::string>& packets) {
  std::vector<std::size_t> sizes(packets.size());
  std::transform(packets.begin(), packets.end(), sizes.begin(),
                 [](const std::string& packet) { return packet.size(); });
  return sizes;
}

TEST(Interactive, SendsEachMessageInOneWrite) {
  // On a packet socket every write arrives as one packet of its own.
  std::array<int, 2> out_ends{-1, -1};
  std::array<int, 2> err_ends{-1, -1};
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0,
                            out_ends.data()));
  const unique_fd out_read(out_ends[0]);
  unique_fd out_write(out_ends[1]);
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0,
                            err_ends.data()));
  const unique_fd err_read(err_ends[0]);
  unique_fd err_write(err_ends[1]);
  child_process child =
      start_velmora({.out = stream_plan::descriptor(out_write.get()),
                     .err = stream_plan::descriptor(err_write.get())});
  out_write.reset();
  err_write.reset();
  // Up to PIPE_BUF bytes a complaint leaves in one write, whether its line
  // is valid UTF-8 or not; a valid one goes in one write of any size, and a
  // repaired one is repaired a piece of at most PIPE_BUF bytes at a time,
  // the last with the suffix in the same write: in one write while its
  // repaired line takes at most PIPE_BUF bytes, in pieces beyond. Lines of
  // PIPE_BUF bytes and about it end with a character of four bytes, and the
  // repaired ones begin with a byte that is not UTF-8.
  const std::string invalid = repeated("\xFF", 1300);
  const struct {
    junk_line junk;
    bool in_one_write;
  } complaints[] = {
      {{"x\n", "x\n" + not_a_number}, true},
      {{"\xFFy\n", replacement_character + "y\n" + not_a_number}, true},
      {{std::string(3000, 'x') + "\n",
        std::string(3000, 'x') + "\n" + not_a_number},
       true},
      {{invalid + "\n",
        repeated(replacement_character, 1300) + "\n" + not_a_number},
       true},
      {line_of_complaint_size(PIPE_BUF - 1), true},
      {line_of_complaint_size(PIPE_BUF), true},
      {line_of_complaint_size(PIPE_BUF + 1), true},
      {line_of_complaint_size(PIPE_BUF - 1, "\xFF", replacement_character),
       true},
      {line_of_complaint_size(PIPE_BUF, "\xFF", replacement_character), true},
      {line_of_complaint_size(PIPE_BUF + 1, "\xFF", replacement_character),
       true},
      {line_of_complaint_size(PIPE_BUF + not_a_number.size(), "\xFF",
                              replacement_character),
       true},
      {line_of_complaint_size(PIPE_BUF + not_a_number.size() + 1, "\xFF",
                              replacement_character),
       false},
  };
  std::string input = "0\n1\n";
  std::string err = limit_too_low;
  std::vector<expected_writes> writes{
      {.size = limit_too_low.size(), .in_one_write = true}};
  for (const auto& sample : complaints) {
    input += sample.junk.line;
    err += sample.junk.complaint;
    writes.push_back({.size = sample.junk.complaint.size(),
                      .in_one_write = sample.in_one_write,
                      .suffix = not_a_number.size()});
  }
  const child_outcome outcome =
      finish(child, input + "0\n5\nq\n", clock_type::now() + hang_limit);
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_EQ((std::vector<std::string>{welcome, zero_question, zero_right,
                                      zero_question, zero_wrong, zero_question,
                                      stopping}),
            packets_at(out_read.get()));
  const std::vector<std::string> err_packets = packets_at(err_read.get());
  std::string err_written;
  for (const std::string& packet : err_packets) {
    err_written += packet;
  }
  EXPECT_TRUE(same_text(err, err_written)) << "standard error";
  expect_writes(sizes_of(err_packets), writes);
}

TEST(Interactive, AnswersALineThatArrivesInPieces) {
  // A player who types slowly: each line reaches the game in two reads.
  interactive_game game;
  game.next_line();
  game.next_line();
  game.send("1");
  // The pause lets the game read the lone "1" first; sent back to back, both pieces could arrive
  // in one read.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  game.send("\n");
  EXPECT_EQ(zero_question, game.next_line());
  game.send(" 0");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  game.send("0\r\n");
  EXPECT_EQ(zero_right, game.next_line());
  game.stop_at_next_question("q\n", "");
}

}  // namespace
