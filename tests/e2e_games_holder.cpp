// SPDX-License-Identifier: MIT
// A program of the end-to-end harness, not a test: it holds games as a test
// program does, until it is killed, for the test that kills it
// (Harness.KillsEveryGameWhenTheTestProgramIsKilled). It starts two games
// by start_velmora, whose standard input is its own: one started directly,
// one behind a shell that starts it in a process of its own. Once both have
// written their welcome it prints "groups: PID PID;" and a line feed, the
// process groups they lead, and it waits. Its arguments are ignored. It
// ends by itself, with status 0, after hang_limit; with status 1, and the
// reason on standard error, when a game cannot be started or says nothing.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "game_texts.h"

namespace {

int hold_games() {
  const auto deadline = std::chrono::steady_clock::now() + hang_limit;
  std::vector<child_process> games;
  games.push_back(start_velmora({.in = stream_plan::descriptor(STDIN_FILENO)}));
  games.push_back(
      start_velmora({.in = stream_plan::descriptor(STDIN_FILENO),
                     .prefix = {"sh", "-c", "\"$@\"; exit $?", "sh"}}));
  std::string groups = "groups:";
  for (const child_process& game : games) {
    std::string out;
    const read_result read =
        read_until(game.from_stdout.get(), out, welcome, deadline);
    if (read != read_result::found) {
      static_cast<void>(std::fprintf(
          stderr, "a game's welcome did not come (%s): %s\n",
          read == read_result::end_of_stream ? "its output ended" : "too late",
          out.c_str()));
      return 1;
    }
    groups += " " + std::to_string(game.pid);
  }
  std::printf("%s;\n", groups.c_str());
  static_cast<void>(std::fflush(stdout));
  std::this_thread::sleep_until(deadline);
  return 0;
}

}  // namespace

int main() {
  try {
    return hold_games();
  } catch (const std::exception& failure) {
    static_cast<void>(
        std::fprintf(stderr, "cannot start a game: %s\n", failure.what()));
    return 1;
  }
}
