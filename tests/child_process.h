// SPDX-License-Identifier: MIT
// Runs the built game, or a helper program, as a player or a script would:
// as a child process whose standard streams are pipes, files, a terminal or
// nothing at all, with a deadline so that a child that hangs fails its test
// instead of the suite, and a child that outlives the test program is
// killed with it. The one place the tests start and reap a process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipes.h"
#include "unique_fd.h"

// The clock of every deadline.
using clock_type = std::chrono::steady_clock;

// How one of the child's standard streams is set up. Built with its fields
// named, from the defaults (a pipe, blocking, of the system's size), or by
// the factory of its kind.
struct stream_plan {
  enum class kind { pipe, file, closed, descriptor };
  kind how = kind::pipe;
  // kind::file: the path opened, with `open_flags`.
  std::string path{};
  int open_flags = 0;
  // kind::descriptor: duplicated into place. It is the descriptor as the
  // child holds it when the stream is placed: one of the test's, or a
  // standard stream placed before this one (standard input before standard
  // output, and both before standard error).
  int fd = -1;
  // O_NONBLOCK on the stream's open file, as a parent process may leave it.
  // The flag belongs to the open file, so every descriptor of it shares it.
  bool nonblocking = false;
  // kind::pipe, when not 0: the pipe's size in bytes (F_SETPIPE_SZ).
  int pipe_size = 0;

  static stream_plan file(std::string path, int open_flags) {
    return {
        .how = kind::file, .path = std::move(path), .open_flags = open_flags};
  }
  static stream_plan closed() { return {.how = kind::closed}; }
  static stream_plan descriptor(int fd) {
    return {.how = kind::descriptor, .fd = fd};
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
  // Words that go before the program's command, such as a tracer or a
  // shell, which start the command that follows them.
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

// Starts `program`, a program found on PATH and its arguments, as `plan`
// says, with descriptors 0 to 2 only and no signal blocked, in a process
// group (or, with own_session, a session) of its own. Throws
// std::system_error when it cannot be started. From the first call on, the
// test process ignores SIGPIPE and keeps SIGCHLD blocked, for `finish` to
// wait for.
child_process start_program(const std::vector<std::string>& program,
                            const child_plan& plan);

// Starts the game (velmora_command) as start_program does.
child_process start_velmora(const child_plan& plan);

// The words that run the game under strace with `options`, strace's own
// output going to `output`: a child_plan's prefix.
std::vector<std::string> under_strace(std::vector<std::string> options,
                                      const std::string& output = "/dev/null");

// Feeds `input` to the child's standard input (then closes it), collects its
// standard output and error until they close, and waits for it to end. At
// `deadline`, a child still running or whose streams are still open is
// killed with its whole process group, and marked as timed out. With a
// `read_delay`, nothing is read from the child's standard output and error
// for that long, as a slow reader would do: not even the end of a stream.
child_outcome finish(child_process& child, std::string_view input,
                     std::chrono::steady_clock::time_point deadline,
                     std::chrono::milliseconds read_delay = {});

// How long a game that ends by itself may take: it only guards against a
// game that hangs or spins, and measures nothing.
inline constexpr std::chrono::seconds hang_limit(60);

// Runs the game to its end with `input` on a pipe.
child_outcome run_velmora(
    std::string_view input, const child_plan& plan = {},
    std::chrono::seconds limit = std::chrono::seconds(240));

// Why read_until stopped.
enum class read_result {
  found,            // the text holds what was wanted
  end_of_stream,    // the stream ended, or could no longer be read
  deadline_passed,  // the deadline came first
};
std::ostream& operator<<(std::ostream& out, read_result result);

// Reads from `fd` until `text` holds `wanted`, until the end of the stream,
// or until `deadline`, and says which came first; what was read is appended
// to `text`.
read_result read_until(int fd, std::string& text, std::string_view wanted,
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
  // Words that go before the game's command, as in a child_plan.
  std::vector<std::string> prefix{};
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

// A pseudo-terminal: the master the test talks through, and the path of the
// terminal a child gets.
struct pseudo_terminal {
  unique_fd master;
  // Read through std::optional's ->, which cppcheck does not follow.
  // cppcheck-suppress unusedStructMember
  std::string path;
};

// Opens a pseudo-terminal; nullopt when the machine has none.
std::optional<pseudo_terminal> open_pseudo_terminal();

// Starts the game as `plan` says; nullopt when the machine has no
// pseudo-terminal. Throws std::system_error when it cannot be started.
std::optional<terminal_game> start_on_terminal(const terminal_plan& plan = {});
