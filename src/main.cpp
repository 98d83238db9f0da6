// SPDX-License-Identifier: MIT
// velmora: a terminal game that drills writing decimal numbers in binary.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <string_view>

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
  constexpr std::string_view out_of_memory = "velmora: out of memory\n";
  // Started with so little memory that not even the first line fits, the
  // game may not be able to throw either: it says so here.
  // GCOVR_EXCL_START: gcov cannot write its counters in so small an address
  // space; the suite's sweep of address-space limits runs it in every other
  // build.
  if (!reserve_first_read(io.in)) {
    write_complaint(io.err, {out_of_memory});
    return EXIT_FAILURE;
  }
  // GCOVR_EXCL_STOP
  try {
    play_game(io, thread_engine());
    close_output(io.out);
    return EXIT_SUCCESS;
  } catch (const std::bad_alloc&) {
    write_complaint(io.err, {out_of_memory});
  } catch (const std::exception& failure) {
    write_complaint(io.err, {"velmora: ", failure.what(), "\n"});
  }
  return EXIT_FAILURE;
}
