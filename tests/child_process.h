// SPDX-License-Identifier: MIT
// Runs the built game as a player or a script would: as a child process whose
// standard streams are pipes, files, a terminal or nothing at all, with a
// deadline so that a game that hangs fails its test instead of the suite.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// How one of the child's standard streams is set up.
struct stream_plan {
  enum class kind { pipe, path, closed, descriptor };
  kind how = kind::pipe;
  std::string path;  // kind::path: opened with `flags`
  int flags = 0;
  int descriptor = -1;  // kind::descriptor: duplicated into place
  // Set O_NONBLOCK on the stream, as a parent process may leave it. The
  // flag belongs to the open file, so every descriptor of it shares it.
  bool nonblocking = false;

  static stream_plan piped() { return {}; }
  static stream_plan file(std::string path, int flags) {
    return {kind::path, std::move(path), flags, -1, false};
  }
  static stream_plan none() { return {kind::closed, {}, 0, -1, false}; }
  static stream_plan given(int descriptor) {
    return {kind::descriptor, {}, 0, descriptor, false};
  }
  static stream_plan piped_nonblocking() {
    return {kind::pipe, {}, 0, -1, true};
  }
};

struct child_plan {
  stream_plan in{};
  stream_plan out{};
  stream_plan err{};
  // For a terminal: setsid, so that the terminal becomes the controlling one.
  bool own_session = false;
  // In bytes, when not 0: the child's RLIMIT_AS, set by prlimit(1).
  std::size_t address_space_limit = 0;
  // In bytes, when not 0: the child's RLIMIT_FSIZE, set by prlimit(1).
  std::size_t file_size_limit = 0;
  // Words that go before the game's command, such as a tracer.
  std::vector<std::string> prefix{};
};

// A running child; the pipe ends are -1 where the stream is not a pipe.
struct child_process {
  pid_t pid = -1;
  int to_stdin = -1;
  int from_stdout = -1;
  int from_stderr = -1;
};

// What a finished child left behind.
struct child_outcome {
  std::string out;
  std::string err;
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, if one did
  bool timed_out = false;
};

// The command that starts the game under test: the build's velmora, or the
// one VELMORA_BINARY names, behind the words of VELMORA_WRAPPER if it is set
// (such as "valgrind --error-exitcode=99").
std::vector<std::string> velmora_command();

// True when the game runs behind a wrapper. A wrapper may open files of its
// own (valgrind's log), which would take the place of a standard stream the
// test closed, so such tests cannot run behind one.
bool velmora_is_wrapped();

child_process start_velmora(const child_plan& plan);

// Feeds `input` to the child's standard input (then closes it), collects its
// standard output and error until they close, and waits for it to end. A
// child still running at `deadline` is killed and marked as timed out. With
// a `read_delay`, nothing is read for that long, as a slow reader would.
child_outcome finish(child_process& child, std::string_view input,
                     std::chrono::steady_clock::time_point deadline,
                     std::chrono::milliseconds read_delay = {});

// True when `program` is an executable file in a folder of PATH.
bool on_path(std::string_view program);

// Runs the game to its end with `input` on a pipe.
child_outcome run_velmora(
    std::string_view input, const child_plan& plan = {},
    std::chrono::seconds limit = std::chrono::seconds(30));

// Reads from `fd` until `text` holds `wanted`, or until the deadline or the
// end of the stream. Returns whether it was found; what was read is appended
// to `text`.
bool read_until(int fd, std::string& text, std::string_view wanted,
                std::chrono::steady_clock::time_point deadline);

void close_descriptor(int& fd);
