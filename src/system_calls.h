// SPDX-License-Identifier: MIT
// The game's boundary with the system: the system calls that read, write
// and wait for its streams, each made again by one rule until the stream
// answers, the close of a stream, the one for the entropy that seeds its
// engine, and the form in which a failed call is reported. (The seeks of
// the input, in line_reader.cpp, the checks of which streams are terminals,
// in player_streams.cpp, and the two signals ignored at the start, in
// main.cpp, are made where they are used: none is made again, and none
// fails the game but a seek that gives the input back.) A
// stream that is not ready (one a parent process left non-blocking) is
// waited for with poll, and a failure of that wait is the stream's failure;
// an interrupted call is made again; a short write is followed by the rest,
// and a write that takes nothing fails as on a full device (ENOSPC).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

// Reads once from `fd` into `room`, by the rule above. Returns the count of
// bytes read, 0 at the end of the input, or -1 with errno set to the
// failure, of the read or of the wait.
ssize_t read_some(int fd, std::span<char> room);

// Writes `first`, then `rest`, to `fd`, one after the other, by the rule
// above: in one call whenever the stream takes them whole. Empty parts are
// left out. Returns 0, or the errno of the failure.
// REQUIRES: four parts at the most in `rest`.
int write_all(int fd, std::string_view first,
              std::initializer_list<std::string_view> rest);

// Closes `fd`. On Linux the descriptor is gone even when close is
// interrupted, so an interrupted close counts as done. Returns 0, or the
// errno of the failure, which some file systems (NFS among them) report only
// here, for a write they took before.
int close_stream(int fd);

// Fills `bytes` from the operating system's entropy source, each byte once:
// an interrupted call gave nothing and is made again for the same bytes,
// and a short one is followed by a call for the rest. Returns 0, or the
// errno of the failure; a call that gives nothing, which the system should
// never answer and would answer again, fails as an input error (EIO).
int fill_with_entropy(std::span<std::byte> bytes);

// Throws std::runtime_error whose what() is `what_failed`, ": " and the
// system's description of `error`: the form of every failure the game
// reports, such as "cannot write standard output: No space left on device".
[[noreturn]] void throw_failure(std::string_view what_failed, int error);
