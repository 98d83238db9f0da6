// SPDX-License-Identifier: MIT
// velmora: a terminal game that drills writing decimal numbers in binary.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "game_loop.h"
#include "player_streams.h"

int main() {
  // A reader that goes away must show as a failed write, not kill the game.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  // Every message is flushed as soon as it is written, so standard output
  // behaves as line-buffered on a pipe too. Full buffering underneath keeps a
  // message of two lines, the welcome, in one piece: a line-buffered stream
  // may pass it on line by line.
  static_cast<void>(std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ));
  static_cast<void>(std::setvbuf(stderr, nullptr, _IONBF, 0));

  const player_streams io{stdin, stdout, stderr};
  try {
    play_game(io, thread_engine());
    close_output(io.out);
    return EXIT_SUCCESS;
  } catch (const std::bad_alloc&) {
    write_complaint(io.err, "velmora: out of memory\n");
  } catch (const std::exception& failure) {
    write_complaint(io.err, std::string("velmora: ") + failure.what() + "\n");
  }
  return EXIT_FAILURE;
}
