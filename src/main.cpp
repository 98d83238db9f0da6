// SPDX-License-Identifier: MIT
// velmora: a terminal game that drills writing decimal numbers in binary.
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

  player_streams io = standard_streams();
  constexpr std::string_view out_of_memory = "velmora: out of memory\n";
  // Started with so little memory that not even the first line fits, the
  // game may not be able to throw either: it says so here.
  // GCOVR_EXCL_START: gcov cannot write its counters in so small an address
  // space; the suite's sweep of address-space limits runs it in every other
  // build.
  if (!reserve_first_read(io.in)) {
    write_diagnostic(io, {out_of_memory});
    return EXIT_FAILURE;
  }
  // GCOVR_EXCL_STOP
  try {
    play_game(io, thread_engine());
    // The player stopped: what follows the stop word's line is left for
    // whatever reads the input next.
    end_streams(io);
    return EXIT_SUCCESS;
    // The catches' edge for an exception of neither type, which g++ counts
    // as a branch of the first, is never taken: nothing the game calls
    // throws anything but a std::exception.
  } catch (const std::bad_alloc&) {  // GCOVR_EXCL_BR_LINE: as said above
    write_diagnostic(io, {out_of_memory});
  } catch (const std::exception& failure) {
    write_diagnostic(io, {"velmora: ", failure.what(), "\n"});
  }
  return EXIT_FAILURE;
}
