// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The read end and the write end of a new pipe.
struct pipe_ends {
  unique_fd read;
  unique_fd write;
};

pipe_ends make_pipe() {
  std::array<int, 2> ends{-1, -1};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
    fail("pipe2");
  }
  return {unique_fd(ends[0]), unique_fd(ends[1])};
}

// A failed posix_spawn call.
void check(int error, const char* what) {
  if (error != 0) {
    throw std::system_error(error, std::generic_category(), what);
  }
}

// Plans how the child gets the planned stream at `target`: a pipe's end
// or a given descriptor is duplicated into place, a path is opened there.
// A stream to be left non-blocking gets the flag here, on the open file
// the child shares.
void place_stream(const stream_plan& plan, int target, int pipe_end,
                  posix_spawn_file_actions_t& actions) {
  int source = -1;
  switch (plan.how) {
    case stream_plan::kind::pipe:
      source = pipe_end;
      break;
    case stream_plan::kind::path:
      check(posix_spawn_file_actions_addopen(
                &actions, target, plan.path,
                plan.flags | (plan.nonblocking ? O_NONBLOCK : 0), 0),
            "posix_spawn_file_actions_addopen");
      return;
    case stream_plan::kind::closed:
      check(posix_spawn_file_actions_addclose(&actions, target),
            "posix_spawn_file_actions_addclose");
      return;
    case stream_plan::kind::descriptor:
      source = plan.descriptor;
      break;
  }
  if (plan.nonblocking) {
    make_nonblocking(source);
  }
  check(posix_spawn_file_actions_adddup2(&actions, source, target),
        "posix_spawn_file_actions_adddup2");
}

int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

void ignore_broken_pipes() {
  static const bool ignored = [] {
    static_cast<void>(::signal(SIGPIPE, SIG_IGN));
    return true;
  }();
  static_cast<void>(ignored);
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

namespace {

bool velmora_is_wrapped() { return std::getenv("VELMORA_WRAPPER") != nullptr; }

bool built_with_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// True when `program` is an executable file in a folder of PATH.
bool on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + std::string(program);
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> cannot_run(test_need need) {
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
      if (built_with_address_sanitizer()) {
        return std::string(
            "AddressSanitizer needs more address space than "
            "the game");
      }
      break;
    case test_need::strace:
      if (!wrapped.empty()) {
        return wrapped + ", which strace would trace instead of the game";
      }
      if (!on_path("strace")) {
        return std::string("strace is not installed");
      }
      break;
    case test_need::plain_exit:
#if defined(VELMORA_COVERAGE_BUILD)
      return std::string("the game writes gcov's counters when it exits");
#else
      break;
#endif
    case test_need::pseudo_terminal:
      if (!open_pseudo_terminal()) {
        return std::string(
            "this machine has no pseudo-terminals (/dev/ptmx "
            "and /dev/pts)");
      }
      break;
  }
  return std::nullopt;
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

void make_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    fail("fcntl");
  }
}

child_process::~child_process() {
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}

child_process::child_process(child_process&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      to_stdin(std::move(other.to_stdin)),
      from_stdout(std::move(other.from_stdout)),
      from_stderr(std::move(other.from_stderr)) {}

child_process start_velmora(const child_plan& plan) {
  ignore_broken_pipes();
  const auto pipe_for = [](const stream_plan& stream) {
    if (stream.how != stream_plan::kind::pipe) {
      return pipe_ends{};
    }
    pipe_ends ends = make_pipe();
    if (stream.pipe_size != 0 &&
        ::fcntl(ends.write.get(), F_SETPIPE_SZ, stream.pipe_size) < 0) {
      fail("fcntl F_SETPIPE_SZ");
    }
    return ends;
  };
  pipe_ends in = pipe_for(plan.in);
  pipe_ends out = pipe_for(plan.out);
  pipe_ends err = pipe_for(plan.err);
  // Limits are set by prlimit(1), which then starts the rest: a process
  // made by posix_spawn has no step of its own between fork and exec.
  std::vector<std::string> words;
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
  words.insert(words.end(), plan.prefix.begin(), plan.prefix.end());
  const std::vector<std::string> game = velmora_command();
  words.insert(words.end(), game.begin(), game.end());
  std::vector<char*> command(words.size() + 1, nullptr);
  std::transform(
      words.begin(), words.end(), command.begin(),
      [](const std::string& word) { return const_cast<char*>(word.c_str()); });

  // posix_spawn rather than fork: it is what works under every emulator
  // the suite runs in.
  posix_spawn_file_actions_t actions;
  check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions");
  posix_spawnattr_t attributes;
  check(posix_spawnattr_init(&attributes), "posix_spawnattr_init");
  // The game is to ignore SIGPIPE by itself, not by inheriting it.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  check(posix_spawnattr_setsigdefault(&attributes, &defaults),
        "posix_spawnattr_setsigdefault");
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (plan.own_session) {
    flags |= POSIX_SPAWN_SETSID;  // a terminal opened now becomes its own
  }
  check(posix_spawnattr_setflags(&attributes, flags),
        "posix_spawnattr_setflags");
  place_stream(plan.in, STDIN_FILENO, in.read.get(), actions);
  place_stream(plan.out, STDOUT_FILENO, out.write.get(), actions);
  place_stream(plan.err, STDERR_FILENO, err.write.get(), actions);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, command[0], &actions, &attributes,
                                   command.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  check(spawned, "posix_spawnp");
  child_process child;
  child.pid = pid;
  child.to_stdin = std::move(in.write);
  child.from_stdout = std::move(out.read);
  child.from_stderr = std::move(err.read);
  return child;
}

child_outcome finish(child_process& child, std::string_view input,
                     std::chrono::steady_clock::time_point deadline,
                     std::chrono::milliseconds read_delay) {
  child_outcome outcome;
  const auto start_reading = std::chrono::steady_clock::now() + read_delay;
  if (child.to_stdin) {
    make_nonblocking(child.to_stdin.get());
    if (input.empty()) {
      child.to_stdin.reset();
    }
  }
  while (child.to_stdin || child.from_stdout || child.from_stderr) {
    const bool reading = std::chrono::steady_clock::now() >= start_reading;
    const short read_events = reading ? POLLIN : 0;
    std::array<pollfd, 3> watched{{{child.to_stdin.get(), POLLOUT, 0},
                                   {child.from_stdout.get(), read_events, 0},
                                   {child.from_stderr.get(), read_events, 0}}};
    const int ready =
        ::poll(watched.data(), watched.size(),
               milliseconds_until(reading ? deadline : start_reading));
    if (ready == 0 && !reading) {
      continue;
    }
    if (ready == 0) {
      outcome.timed_out = true;
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("poll");
    }
    if (watched[0].revents != 0) {
      const ssize_t written =
          ::write(child.to_stdin.get(), input.data(), input.size());
      if (written > 0) {
        input.remove_prefix(static_cast<std::size_t>(written));
      }
      if (input.empty() || (written < 0 && errno != EAGAIN)) {
        child.to_stdin.reset();
      }
    }
    const std::array<std::pair<unique_fd*, std::string*>, 2> readers{
        {{&child.from_stdout, &outcome.out},
         {&child.from_stderr, &outcome.err}}};
    for (std::size_t i = 0; i < readers.size(); ++i) {
      if (watched[i + 1].revents == 0) {
        continue;
      }
      std::array<char, 65536> buffer{};
      const ssize_t got =
          ::read(readers[i].first->get(), buffer.data(), buffer.size());
      if (got > 0) {
        readers[i].second->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        readers[i].first->reset();
      }
    }
  }
  child.to_stdin.reset();
  child.from_stdout.reset();
  child.from_stderr.reset();

  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) {
      break;
    }
    if (outcome.timed_out || std::chrono::steady_clock::now() >= deadline) {
      outcome.timed_out = true;
      ::kill(child.pid, SIGKILL);
      ::waitpid(child.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) {
    outcome.exit_status = WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  child.pid = -1;
  return outcome;
}

child_outcome run_velmora(std::string_view input, const child_plan& plan,
                          std::chrono::seconds limit) {
  child_process child = start_velmora(plan);
  return finish(child, input, std::chrono::steady_clock::now() + limit);
}

bool read_until(int fd, std::string& text, std::string_view wanted,
                std::chrono::steady_clock::time_point deadline) {
  while (text.find(wanted) == std::string::npos) {
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, milliseconds_until(deadline));
    if (ready <= 0) {
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      return false;
    }
    std::array<char, 4096> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got <= 0) {
      return false;
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return true;
}
