// SPDX-License-Identifier: MIT
#include "test_needs.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "child_process.h"
#include "sanitizer_build.h"

namespace {

// What the machine and the build lack.

bool velmora_is_wrapped() { return std::getenv("VELMORA_WRAPPER") != nullptr; }

// True when `program` is an executable file in a folder of PATH.
bool on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  // An unset PATH counts as an empty one: the loop then finds no folder and the answer is false.
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + std::string(program);
    // An empty entry, as in "/bin::/usr/bin", is skipped; otherwise the candidate would be
    // "/strace", in the root folder.
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

// Why strace cannot trace a program here, or nullopt when it can: a
// builder may forbid ptrace, which strace needs. Asked once.
const std::optional<std::string>& why_strace_cannot_trace() {
  // The static keeps the first answer, a refusal too, so later calls start no further probe.
  static const std::optional<std::string> why =
      []() -> std::optional<std::string> {
    child_process probe =
        start_program({"strace", "-f", "-o", "/dev/null", "true"}, {});
    const child_outcome outcome =
        finish(probe, "", std::chrono::steady_clock::now() + hang_limit);
    // strace exits with the status of the program it traced, so 0 means that `true` ran under it
    // to its end.
    if (outcome.exit_status == 0) {
      return std::nullopt;
    }
    // Only the first line of the error output goes into the reason; with no line feed, find gives
    // npos and substr takes it all.
    std::string said = outcome.err.substr(0, outcome.err.find('\n'));
    // A timeout comes first, and replaces anything strace had printed before it hung.
    if (outcome.timed_out) {
      said = "it did not end";
    } else if (said.empty()) {
      said = "it ended with status " + std::to_string(outcome.exit_status);
    }
    return "strace cannot trace a program here (is ptrace forbidden?): " + said;
  }();
  return why;
}

// Why a test that needs `need` cannot run here, or nullopt when it can.
std::optional<std::string> what_is_lacking(test_need need) {
  // The start of a sentence that the cases below complete. It is empty only when there is no
  // wrapper, so they test it for that, even if the variable is set to an empty value.
  const std::string wrapped = velmora_is_wrapped()
                                  ? std::string("the game runs behind ") +
                                        std::getenv("VELMORA_WRAPPER")
                                  : "";
  switch (need) {
    case test_need::own_descriptors:
      if (!wrapped.empty()) {
        return wrapped + ", whose own files take a closed descriptor";
      }
      break;
    case test_need::own_address_space:
      if (!wrapped.empty()) {
        return wrapped + ", which needs more address space than the game";
      }
      if constexpr (built_with_address_sanitizer()) {
        return std::string(
            "AddressSanitizer needs more address space than "
            "the game");
      }
      break;
    case test_need::strace:
      if (!wrapped.empty()) {
        return wrapped + ", which strace would trace instead of the game";
      }
      // Asked before the probe, so that a missing strace is reported as such and is never started.
      if (!on_path("strace")) {
        return std::string("strace is not installed");
      }
      if (why_strace_cannot_trace()) {
        return why_strace_cannot_trace();
      }
      break;
    case test_need::no_coverage_build:
#ifdef VELMORA_COVERAGE_BUILD
      return std::string("the game writes gcov's counters when it exits");
#else
      break;
#endif
    case test_need::pseudo_terminal:
      // Opens one to find out, rather than looking for the device files.
      if (!open_pseudo_terminal()) {
        return std::string(
            "this machine has no pseudo-terminals (/dev/ptmx "
            "and /dev/pts)");
      }
      break;
    case test_need::no_wrapper:
      if (!wrapped.empty()) {
        return wrapped +
               ", which spends time of its own and runs the test "
               "program too";
      }
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> cannot_run(std::initializer_list<test_need> needs) {
  // Stops at the first lacking need in the caller's order, so those after it are not examined.
  const auto* const lacking = std::find_if(
      needs.begin(), needs.end(),
      [](test_need need) { return what_is_lacking(need).has_value(); });
  // Works the reason out a second time, since the search kept only the place of the need. An empty
  // list lacks nothing and gives nullopt.
  return lacking == needs.end() ? std::nullopt : what_is_lacking(*lacking);
}
