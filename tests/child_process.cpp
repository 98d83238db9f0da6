// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// A failed posix_spawn call.
void check(int error, const char* what) {
  if (error != 0) {
    throw std::system_error(error, std::generic_category(), what);
  }
}

// The set of one signal.
sigset_t only(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  return set;
}

// Starting the child.

// A new pipe for the planned stream, of the planned size; none for a stream
// that is not a pipe.
pipe_ends pipe_for(const stream_plan& stream) {
  if (stream.how != stream_plan::kind::pipe) {
    return {};
  }
  pipe_ends ends = make_pipe();
  if (stream.pipe_size != 0 &&
      ::fcntl(ends.write.get(), F_SETPIPE_SZ, stream.pipe_size) < 0) {
    fail("fcntl F_SETPIPE_SZ");
  }
  return ends;
}

// The file actions of one posix_spawn call: what the child gets as its
// standard streams, and that it gets no other descriptor. They run in the
// order they are added.
class file_actions {
 public:
  file_actions() {
    check(posix_spawn_file_actions_init(&actions_),
          "posix_spawn_file_actions_init");
  }
  ~file_actions() { posix_spawn_file_actions_destroy(&actions_); }
  file_actions(const file_actions&) = delete;
  file_actions& operator=(const file_actions&) = delete;

  // The child gets the planned stream at `target`: a pipe's end or a given
  // descriptor is duplicated into place, a file is opened there. A stream
  // to be left non-blocking gets the flag here, on the open file the child
  // shares.
  void place(const stream_plan& plan, int target, int pipe_end);
  // The child gets no descriptor above standard error: whatever the test
  // holds open without O_CLOEXEC (ctest's log among them) stays the test's.
  // Comes after the streams are placed, whose sources it would close.
  void close_the_rest() {
    check(
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1),
        "posix_spawn_file_actions_addclosefrom_np");
  }

  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

void file_actions::place(const stream_plan& plan, int target, int pipe_end) {
  int source = -1;
  switch (plan.how) {
    case stream_plan::kind::pipe:
      source = pipe_end;
      break;
    case stream_plan::kind::file:
      check(posix_spawn_file_actions_addopen(
                &actions_, target, plan.path.c_str(),
                plan.open_flags | (plan.nonblocking ? O_NONBLOCK : 0), 0),
            "posix_spawn_file_actions_addopen");
      return;
    case stream_plan::kind::closed:
      check(posix_spawn_file_actions_addclose(&actions_, target),
            "posix_spawn_file_actions_addclose");
      return;
    case stream_plan::kind::descriptor:
      source = plan.fd;
      break;
  }
  if (plan.nonblocking) {
    make_nonblocking(source);
  }
  check(posix_spawn_file_actions_adddup2(&actions_, source, target),
        "posix_spawn_file_actions_adddup2");
}

// The attributes of one posix_spawn call: the child starts with no signal
// blocked and with SIGPIPE's default action, as the game must ignore it by
// itself rather than inherit that, and leads a process group of its own, so
// that whatever it starts can be killed with it. With `own_session` it leads a
// session instead, whose controlling terminal is the first one it opens.
class spawn_attributes {
 public:
  explicit spawn_attributes(bool own_session);
  ~spawn_attributes() { posix_spawnattr_destroy(&attributes_); }
  spawn_attributes(const spawn_attributes&) = delete;
  spawn_attributes& operator=(const spawn_attributes&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  spawn_attributes() {
    check(posix_spawnattr_init(&attributes_), "posix_spawnattr_init");
  }

  posix_spawnattr_t attributes_{};
};

// Delegates to the constructor that makes the attributes, so that they are
// destroyed if setting them fails.
spawn_attributes::spawn_attributes(bool own_session) : spawn_attributes() {
  sigset_t none;
  sigemptyset(&none);
  check(posix_spawnattr_setsigmask(&attributes_, &none),
        "posix_spawnattr_setsigmask");
  const sigset_t defaults = only(SIGPIPE);
  check(posix_spawnattr_setsigdefault(&attributes_, &defaults),
        "posix_spawnattr_setsigdefault");
  // A new group's ID is the child's process ID.
  check(posix_spawnattr_setpgroup(&attributes_, 0),
        "posix_spawnattr_setpgroup");
  const short group = own_session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
  check(
      posix_spawnattr_setflags(
          &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | group),
      "posix_spawnattr_setflags");
}

// The words that have the kernel kill (SIGKILL) the process that runs the
// words after them as soon as its parent ends, by setpriv(1): a process
// made by posix_spawn has no step of its own between fork and exec to ask
// for it.
const std::vector<std::string> killed_with_its_parent{"setpriv", "--pdeathsig",
                                                      "KILL", "--"};

// The words that start `program`, a program and its arguments, as `plan`
// says: the chain of programs that start it, each of which execs the next,
// and the reason for each link.
std::vector<std::string> command_words(const std::vector<std::string>& program,
                                       const child_plan& plan) {
  // 1. Killed with the test process. A test program that dies (ctest's
  //    TIMEOUT kills it, a Ctrl-C reaches it but not the games, which are in
  //    process groups of their own) would otherwise leave each game whose
  //    input another process holds open waiting at its prompt for good, and
  //    holding ctest's output open:
  //    Harness.KillsEveryGameWhenTheTestProgramIsKilled fails without it.
  std::vector<std::string> words = killed_with_its_parent;
  // 2. The parent check. The death signal is asked for only once the child
  //    runs; a test process that died before that has left the child to
  //    another parent, whose end would never come, so the chain stops here
  //    instead of starting a game that nothing would kill.
  words.insert(words.end(), {"sh", "-c",
                             "[ \"$PPID\" = " + std::to_string(::getpid()) +
                                 " ] && exec \"$@\"",
                             "sh"});
  // 3. The plan's limits, set by prlimit(1) on itself before it starts the
  //    rest: posix_spawn has no step to set them in the child, and set in
  //    the test process they would bind the test too (its lines are larger
  //    than the limits they test). After the shell, which needs memory of
  //    its own: under the smallest address spaces it would fail to start
  //    where the game is to be tried.
  if (plan.address_space_limit != 0 || plan.file_size_limit != 0) {
    words.emplace_back("prlimit");
    if (plan.address_space_limit != 0) {
      words.push_back("--as=" + std::to_string(plan.address_space_limit));
    }
    if (plan.file_size_limit != 0) {
      words.push_back("--fsize=" + std::to_string(plan.file_size_limit));
    }
    words.emplace_back("--");
  }
  // 4. The plan's prefix, and the game killed with it. A prefix that starts
  //    the game in a process of its own (strace does, and a shell that does
  //    not exec) makes it a child of the prefix, which the first death
  //    signal does not cover: a fork clears it. Without this link, the game
  //    that Harness.KillsEveryGameWhenTheTestProgramIsKilled starts behind
  //    such a shell outlives the test program.
  if (!plan.prefix.empty()) {
    words.insert(words.end(), plan.prefix.begin(), plan.prefix.end());
    words.insert(words.end(), killed_with_its_parent.begin(),
                 killed_with_its_parent.end());
  }
  // 5. The program: for a test of the game, the game behind its wrapper,
  //    if any.
  words.insert(words.end(), program.begin(), program.end());
  return words;
}

// Starts `words`, a program found on PATH and its arguments, and returns
// the child's process ID. posix_spawn rather than fork and exec: it makes
// the file actions and attributes in the child itself, between its fork and
// its exec, where code of the test's own could call only async-signal-safe
// functions; and a program it cannot start (no setpriv on PATH) is an error
// it returns, which start_program throws, where a forked child could only
// end with a status, 127 as a shell's, that a test would take for the
// game's.
pid_t spawn(const std::vector<std::string>& words, const file_actions& actions,
            const spawn_attributes& attributes) {
  std::vector<char*> command(words.size() + 1, nullptr);
  std::transform(
      words.begin(), words.end(), command.begin(),
      [](const std::string& word) { return const_cast<char*>(word.c_str()); });
  pid_t pid = -1;
  check(posix_spawnp(&pid, command[0], actions.get(), attributes.get(),
                     command.data(), environ),
        "posix_spawnp");
  return pid;
}

// Sets up, once, how the test process takes signals about its children: a
// write to a child that no longer reads fails with EPIPE instead of ending
// the test, and SIGCHLD is blocked, so that a child's end stays pending
// until reap takes it. Threads started later inherit the block.
void set_up_signals() {
  static const bool done = [] {
    static_cast<void>(::signal(SIGPIPE, SIG_IGN));
    // Ignored, SIGCHLD would leave no child to wait for.
    static_cast<void>(::signal(SIGCHLD, SIG_DFL));
    const sigset_t child_ended = only(SIGCHLD);
    static_cast<void>(::pthread_sigmask(SIG_BLOCK, &child_ended, nullptr));
    return true;
  }();
  static_cast<void>(done);
}

// Pumping the child's streams.

// For poll: the time left until `deadline`, rounded up, so that a wait
// that ends is past it.
int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Writes to the child's standard input what its pipe takes of `input` now.
// Closes the pipe when `input` is all written or the child reads no more.
void feed(unique_fd& to_stdin, std::string_view& input) {
  const ssize_t written = ::write(to_stdin.get(), input.data(), input.size());
  if (written > 0) {
    input.remove_prefix(static_cast<std::size_t>(written));
  }
  if (input.empty() || (written < 0 && errno != EAGAIN && errno != EINTR)) {
    to_stdin.reset();
  }
}

// Appends to `text` what the child's pipe holds now. Closes the pipe at its
// end, or when it cannot be read.
void drain(unique_fd& from, std::string& text) {
  std::array<char, 65536> buffer{};
  const ssize_t got = ::read(from.get(), buffer.data(), buffer.size());
  if (got > 0) {
    text.append(buffer.data(), static_cast<std::size_t>(got));
  } else if (got == 0 || errno != EINTR) {
    from.reset();
  }
}

// Feeds `input` to the child's standard input and collects its standard
// output and error into `outcome`, until the child's pipes are all closed
// (true) or `deadline` passes (false). Before `start_reading` the output
// pipes are not watched at all, so that their end is not read either.
bool pump_streams(child_process& child, std::string_view input,
                  child_outcome& outcome,
                  std::chrono::steady_clock::time_point start_reading,
                  std::chrono::steady_clock::time_point deadline) {
  if (child.to_stdin) {
    make_nonblocking(child.to_stdin.get());
    if (input.empty()) {
      child.to_stdin.reset();
    }
  }
  while (child.to_stdin || child.from_stdout || child.from_stderr) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return false;
    }
    const bool reading = now >= start_reading;
    // poll passes over a negative descriptor.
    const auto watched_if_reading = [reading](const unique_fd& from) {
      return reading ? from.get() : -1;
    };
    std::array<pollfd, 3> watched{
        {{child.to_stdin.get(), POLLOUT, 0},
         {watched_if_reading(child.from_stdout), POLLIN, 0},
         {watched_if_reading(child.from_stderr), POLLIN, 0}}};
    const auto wake = reading ? deadline : std::min(start_reading, deadline);
    if (::poll(watched.data(), watched.size(), milliseconds_until(wake)) < 0) {
      if (errno != EINTR) {
        fail("poll");
      }
      continue;
    }
    if (watched[0].revents != 0) {
      feed(child.to_stdin, input);
    }
    if (watched[1].revents != 0) {
      drain(child.from_stdout, outcome.out);
    }
    if (watched[2].revents != 0) {
      drain(child.from_stderr, outcome.err);
    }
  }
  return true;
}

// Reaping the child.

// Kills the child `pid` and whatever it started that is still in its
// process group, which it leads.
void kill_group(pid_t pid) { static_cast<void>(::kill(-pid, SIGKILL)); }

// Sleeps until a child of the test ends, this one or another, or until
// `deadline`.
void wait_for_a_child(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
  const timespec timeout{
      static_cast<time_t>(seconds.count()),
      static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
  const sigset_t child_ended = only(SIGCHLD);
  static_cast<void>(::sigtimedwait(&child_ended, nullptr, &timeout));
}

// How a child ended: its wait status, and whether it had to be killed.
struct reaped {
  int status = 0;
  bool killed = false;
};

// Waits for the child `pid` to end, but only until `deadline`: from then on
// (at once, for a deadline past) its whole process group is killed, and the
// child waited for.
reaped reap(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  const auto wait = [pid](int options) {
    int status = 0;
    pid_t ended = -1;
    while ((ended = ::waitpid(pid, &status, options)) < 0) {
      if (errno != EINTR) {
        fail("waitpid");
      }
    }
    return ended == pid ? std::optional<int>(status) : std::nullopt;
  };
  while (std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<int> status = wait(WNOHANG)) {
      return {*status, false};
    }
    wait_for_a_child(deadline);
  }
  kill_group(pid);
  return {*wait(0), true};
}

}  // namespace

std::vector<std::string> velmora_command() {
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("VELMORA_WRAPPER")) {
    std::istringstream split(wrapper);
    for (std::string word; split >> word;) {
      words.push_back(word);
    }
  }
  const char* path = std::getenv("VELMORA_BINARY");
  words.emplace_back(path != nullptr ? path : VELMORA_BINARY);
  return words;
}

child_process start_program(const std::vector<std::string>& program,
                            const child_plan& plan) {
  set_up_signals();
  pipe_ends in = pipe_for(plan.in);
  pipe_ends out = pipe_for(plan.out);
  pipe_ends err = pipe_for(plan.err);
  file_actions actions;
  actions.place(plan.in, STDIN_FILENO, in.read.get());
  actions.place(plan.out, STDOUT_FILENO, out.write.get());
  actions.place(plan.err, STDERR_FILENO, err.write.get());
  actions.close_the_rest();
  child_process child;
  child.pid = spawn(command_words(program, plan), actions,
                    spawn_attributes(plan.own_session));
  child.to_stdin = std::move(in.write);
  child.from_stdout = std::move(out.read);
  child.from_stderr = std::move(err.read);
  return child;
}

child_process start_velmora(const child_plan& plan) {
  return start_program(velmora_command(), plan);
}

std::vector<std::string> under_strace(std::vector<std::string> options,
                                      const std::string& output) {
  // LeakSanitizer cannot work under ptrace; a sanitizer build of the game
  // is checked for leaks everywhere else.
  std::vector<std::string> words{
      "env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o",
      output};
  words.insert(words.end(), options.begin(), options.end());
  return words;
}

std::optional<pseudo_terminal> open_pseudo_terminal() {
  unique_fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master || ::grantpt(master.get()) != 0 ||
      ::unlockpt(master.get()) != 0) {
    return std::nullopt;
  }
  const char* const path = ::ptsname(master.get());
  if (path == nullptr || ::access(path, R_OK | W_OK) != 0) {
    return std::nullopt;
  }
  return pseudo_terminal{std::move(master), path};
}

std::optional<terminal_game> start_on_terminal(const terminal_plan& plan) {
  std::optional<pseudo_terminal> opened = open_pseudo_terminal();
  if (!opened) {
    return std::nullopt;
  }
  unique_fd terminal(
      ::open(opened->path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!terminal) {
    fail("open of a pseudo-terminal");
  }
  if (!plan.echo) {
    termios settings{};
    if (::tcgetattr(terminal.get(), &settings) != 0) {
      fail("tcgetattr");
    }
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (::tcsetattr(terminal.get(), TCSANOW, &settings) != 0) {
      fail("tcsetattr");
    }
  }
  // The first of the game's streams on the terminal opens it, in the new
  // session, which makes it the controlling terminal; the others are that
  // stream again.
  const std::array<bool, 3> on_terminal{plan.in, plan.out, plan.err};
  std::array<stream_plan, 3> streams{};
  int first = -1;
  for (std::size_t fd = 0; fd < streams.size(); ++fd) {
    if (!on_terminal[fd]) {
      continue;
    }
    if (first < 0) {
      streams[fd] = {.how = stream_plan::kind::file,
                     .path = opened->path,
                     .open_flags = O_RDWR,
                     .nonblocking = plan.nonblocking};
      first = static_cast<int>(fd);
    } else {
      streams[fd] = stream_plan::descriptor(first);
    }
  }
  child_process child = start_velmora({.in = streams[STDIN_FILENO],
                                       .out = streams[STDOUT_FILENO],
                                       .err = streams[STDERR_FILENO],
                                       .own_session = true,
                                       .prefix = plan.prefix});
  return terminal_game{std::move(opened->master), std::move(terminal),
                       std::move(child)};
}

child_process::~child_process() {
  if (pid > 0) {
    try {
      static_cast<void>(reap(pid, std::chrono::steady_clock::now()));
    } catch (const std::system_error&) {  // NOLINT(bugprone-empty-catch)
      // The child is gone already: there is nothing left to wait for, and a
      // destructor may not throw.
    }
  }
}

child_process::child_process(child_process&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      to_stdin(std::move(other.to_stdin)),
      from_stdout(std::move(other.from_stdout)),
      from_stderr(std::move(other.from_stderr)) {}

child_outcome finish(child_process& child, std::string_view input,
                     std::chrono::steady_clock::time_point deadline,
                     std::chrono::milliseconds read_delay) {
  child_outcome outcome;
  const auto start_reading = std::chrono::steady_clock::now() + read_delay;
  const bool drained =
      pump_streams(child, input, outcome, start_reading, deadline);
  child.to_stdin.reset();
  child.from_stdout.reset();
  child.from_stderr.reset();
  // Streams still open at the deadline, perhaps held by what the child
  // started, are as much a hang as a child still running: pump_streams
  // returns only once the deadline has passed, and the group is killed.
  const reaped ended = reap(std::exchange(child.pid, -1), deadline);
  outcome.timed_out = !drained || ended.killed;
  if (WIFEXITED(ended.status)) {
    outcome.exit_status = WEXITSTATUS(ended.status);
  }
  if (WIFSIGNALED(ended.status)) {
    outcome.signal = WTERMSIG(ended.status);
  }
  return outcome;
}

child_outcome run_velmora(std::string_view input, const child_plan& plan,
                          std::chrono::seconds limit) {
  child_process child = start_velmora(plan);
  return finish(child, input, std::chrono::steady_clock::now() + limit);
}

std::ostream& operator<<(std::ostream& out, read_result result) {
  switch (result) {
    case read_result::found:
      return out << "found";
    case read_result::end_of_stream:
      return out << "the end of the stream";
    case read_result::deadline_passed:
      return out << "the deadline";
  }
  return out;
}

read_result read_until(int fd, std::string& text, std::string_view wanted,
                       std::chrono::steady_clock::time_point deadline) {
  while (text.find(wanted) == std::string::npos) {
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, milliseconds_until(deadline));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready == 0) {
      return read_result::deadline_passed;
    }
    std::array<char, 4096> buffer{};
    const ssize_t got =
        ready < 0 ? -1 : ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // A failed wait or read is the end too: a terminal's master, for one,
    // reads EIO once the terminal is closed.
    if (got <= 0) {
      return read_result::end_of_stream;
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return read_result::found;
}
