// SPDX-License-Identifier: MIT
// Runs the built game as a player or a script would: as a child process whose
// standard streams are pipes, files, a terminal or nothing at all, with a
// deadline so that a game that hangs fails its test instead of the suite,
// and a game that outlives the test program is killed with it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unique_fd.h"

// How one of the child's standard streams is set up. Built with its fields
// named, from the defaults: a pipe, blocking, of the system's size.
struct stream_plan {
  enum class kind { pipe, path, closed, descriptor };
  kind how = kind::pipe;
  // kind::path: opened with `flags`. The text is the caller's, and must
  // outlive the start of the child.
  const char* path = nullptr;
  int flags = 0;
  // kind::descriptor: duplicated into place. It is the descriptor as the
  // child holds it when the stream is placed: one of the test's, or a
  // standard stream placed before this one (standard input before standard
  // output, and both before standard error).
  int descriptor = -1;
  // O_NONBLOCK on the stream's open file, as a parent process may leave it.
  // The flag belongs to the open file, so every descriptor of it shares it.
  bool nonblocking = false;
  // kind::pipe, when not 0: the pipe's size in bytes (F_SETPIPE_SZ).
  int pipe_size = 0;

  static stream_plan file(const std::string& path, int flags) {
    return {.how = kind::path, .path = path.c_str(), .flags = flags};
  }
  static stream_plan file(const char* path, int flags) {
    return {.how = kind::path, .path = path, .flags = flags};
  }
  static stream_plan none() { return {.how = kind::closed}; }
  static stream_plan given(int descriptor) {
    return {.how = kind::descriptor, .descriptor = descriptor};
  }
};

struct child_plan {
  stream_plan in{};
  stream_plan out{};
  stream_plan err{};
  // setsid, so that the first terminal the child opens becomes its
  // controlling terminal, with the child's group in its foreground.
  bool own_session = false;
  // In bytes, when not 0: the child's RLIMIT_AS, set by prlimit(1).
  std::size_t address_space_limit = 0;
  // In bytes, when not 0: the child's RLIMIT_FSIZE, set by prlimit(1).
  std::size_t file_size_limit = 0;
  // Words that go before the game's command, such as a tracer.
  std::vector<std::string> prefix{};
};

// A running child and the test's ends of its pipes (empty where a stream is
// not a pipe). The child leads a process group of its own. When its owner
// goes, the group is killed and the child waited for. When the test process
// itself dies, the kernel kills (SIGKILL) the child, and the game too where a
// prefix starts it in a process of its own; whatever else a prefix starts
// is not killed then.
struct child_process {
  child_process() = default;
  ~child_process();
  child_process(child_process&& other) noexcept;
  child_process& operator=(child_process&&) = delete;
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  pid_t pid = -1;
  unique_fd to_stdin;
  unique_fd from_stdout;
  unique_fd from_stderr;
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

// What a test may need that a machine or a build may lack.
enum class test_need {
  // Descriptors of the game's own: a wrapper (valgrind, qemu-user) opens
  // files that take the place of a standard stream the test closed.
  own_descriptors,
  // The game's own address space: a wrapper and AddressSanitizer need far
  // more than the game.
  own_address_space,
  // strace, tracing the game itself rather than a wrapper.
  strace,
  // A pseudo-terminal (/dev/ptmx and /dev/pts), which a chroot may lack.
  pseudo_terminal,
  // Nothing of the build's own at exit: a game built with gcov's counters
  // writes them then, which a file size limit or a tiny address space breaks.
  plain_exit,
  // The game's own process, its CPU time and its parent: a wrapper spends
  // time of its own, and may run the game in a process it starts.
  own_process,
};

// Why a test that needs `need` cannot run here, or nullopt when it can. A
// test skips with this reason, so that ctest shows it.
std::optional<std::string> cannot_run(test_need need);

// Starts the game as `plan` says, with descriptors 0 to 2 only and no signal
// blocked, in a process group (or, with own_session, a session) of its own.
// Throws std::system_error when it cannot be started. From the first call
// on, the test process ignores SIGPIPE and keeps SIGCHLD blocked, for
// `finish` to wait for.
child_process start_velmora(const child_plan& plan);

// Feeds `input` to the child's standard input (then closes it), collects its
// standard output and error until they close, and waits for it to end. At
// `deadline`, a child still running or whose streams are still open is
// killed with its whole process group, and marked as timed out. With a
// `read_delay`, nothing is read from the child's standard output and error
// for that long, as a slow reader would do: not even the end of a stream.
child_outcome finish(child_process& child, std::string_view input,
                     std::chrono::steady_clock::time_point deadline,
                     std::chrono::milliseconds read_delay = {});

// Runs the game to its end with `input` on a pipe.
child_outcome run_velmora(
    std::string_view input, const child_plan& plan = {},
    std::chrono::seconds limit = std::chrono::seconds(240));

// Reads from `fd` until `text` holds `wanted`, or until the deadline or the
// end of the stream. Returns whether it was found; what was read is appended
// to `text`.
bool read_until(int fd, std::string& text, std::string_view wanted,
                std::chrono::steady_clock::time_point deadline);

// How a game is started on a pseudo-terminal: which of its standard streams
// are the terminal (the others are pipes, as in a child_plan), and how the
// terminal is set.
struct terminal_plan {
  bool in = true;
  bool out = true;
  bool err = true;
  // The terminal echoes what is typed, as it does by default.
  bool echo = true;
  // O_NONBLOCK on the terminal's open file, as a parent process may leave
  // it.
  bool nonblocking = false;
};

// A game on a pseudo-terminal. Its streams that are the terminal share one
// open file, as a shell passes its terminal on; the terminal is the game's
// controlling one, with the game's process group in the foreground, so that
// the terminal's signals (Ctrl-C) reach it. The test types at `master` and
// reads the screen there; it holds the terminal open itself too, so that the
// screen stays readable once the game has gone.
struct terminal_game {
  unique_fd master;
  unique_fd terminal;
  child_process game;
};

// Starts the game as `plan` says; nullopt when the machine has no
// pseudo-terminal. Throws std::system_error when it cannot be started.
std::optional<terminal_game> start_on_terminal(const terminal_plan& plan = {});

// The read end and the write end of a pipe.
struct pipe_ends {
  unique_fd read;
  unique_fd write;
};

// A new pipe, both of whose ends are closed in a child that is started.
pipe_ends make_pipe();
