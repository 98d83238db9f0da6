// SPDX-License-Identifier: MIT
// What a test may need that a machine or a build may lack, and the reason a
// test that needs it cannot run here.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

// What a test may need that a machine or a build may lack.
enum class test_need {
  // Descriptors of the game's own: a wrapper (valgrind, qemu-user) opens
  // files that take the place of a standard stream the test closed.
  own_descriptors,
  // The game's own address space: a wrapper and AddressSanitizer need far
  // more than the game.
  own_address_space,
  // strace, tracing the game itself rather than a wrapper: on PATH, and
  // allowed to trace (a builder may forbid ptrace).
  strace,
  // A pseudo-terminal (/dev/ptmx and /dev/pts), which a chroot may lack.
  pseudo_terminal,
  // A build without gcov's counters, which the game writes when it exits:
  // a file size limit or a tiny address space breaks that.
  no_coverage_build,
  // The game behind no wrapper, in a process of its own that the test
  // started: a wrapper spends CPU time of its own, and may run the game in
  // a process it starts.
  no_wrapper,
};

// Why a test that needs all of `needs` cannot run here (the first need that
// is lacking), or nullopt when it can. A test skips with this reason, so
// that ctest shows it: SKIP_UNLESS (skip_unless.h) does that.
std::optional<std::string> cannot_run(std::initializer_list<test_need> needs);
