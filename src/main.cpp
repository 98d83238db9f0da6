// SPDX-License-Identifier: MIT
// velmora: a terminal game that drills writing decimal numbers in binary.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>

#include "game_loop.h"
#include "player_streams.h"

int main() {
  // A reader that goes away, and a file that reaches the size limit, must
  // show as failed writes, not kill the game.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));

  player_streams io;
  io.in.fd = STDIN_FILENO;
  io.out = STDOUT_FILENO;
  io.err = STDERR_FILENO;
  try {
    play_game(io, thread_engine());
    close_output(io.out);
    return EXIT_SUCCESS;
  } catch (const std::bad_alloc&) {
    write_complaint(io.err, {"velmora: out of memory\n"});
  } catch (const std::exception& failure) {
    write_complaint(io.err, {"velmora: ", failure.what(), "\n"});
  }
  return EXIT_FAILURE;
}
