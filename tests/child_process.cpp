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
#include <vector>

namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void make_pipe(std::array<int, 2>& ends) {
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
    fail("pipe2");
  }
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
                &actions, target, plan.path.c_str(),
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
    const int flags = ::fcntl(source, F_GETFL);
    if (flags < 0 || ::fcntl(source, F_SETFL, flags | O_NONBLOCK) < 0) {
      fail("fcntl");
    }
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

bool velmora_is_wrapped() { return std::getenv("VELMORA_WRAPPER") != nullptr; }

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

void close_descriptor(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

child_process start_velmora(const child_plan& plan) {
  ignore_broken_pipes();
  std::array<int, 2> in{-1, -1};
  std::array<int, 2> out{-1, -1};
  std::array<int, 2> err{-1, -1};
  if (plan.in.how == stream_plan::kind::pipe) {
    make_pipe(in);
  }
  if (plan.out.how == stream_plan::kind::pipe) {
    make_pipe(out);
  }
  if (plan.err.how == stream_plan::kind::pipe) {
    make_pipe(err);
  }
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
  place_stream(plan.in, STDIN_FILENO, in[0], actions);
  place_stream(plan.out, STDOUT_FILENO, out[1], actions);
  place_stream(plan.err, STDERR_FILENO, err[1], actions);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, command[0], &actions, &attributes,
                                   command.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  check(spawned, "posix_spawnp");
  child_process child;
  child.pid = pid;
  close_descriptor(in[0]);
  close_descriptor(out[1]);
  close_descriptor(err[1]);
  child.to_stdin = in[1];
  child.from_stdout = out[0];
  child.from_stderr = err[0];
  return child;
}

child_outcome finish(child_process& child, std::string_view input,
                     std::chrono::steady_clock::time_point deadline,
                     std::chrono::milliseconds read_delay) {
  child_outcome outcome;
  const auto start_reading = std::chrono::steady_clock::now() + read_delay;
  if (child.to_stdin >= 0) {
    ::fcntl(child.to_stdin, F_SETFL, O_NONBLOCK);
    if (input.empty()) {
      close_descriptor(child.to_stdin);
    }
  }
  while (child.to_stdin >= 0 || child.from_stdout >= 0 ||
         child.from_stderr >= 0) {
    const bool reading = std::chrono::steady_clock::now() >= start_reading;
    const short read_events = reading ? POLLIN : 0;
    std::array<pollfd, 3> watched{{{child.to_stdin, POLLOUT, 0},
                                   {child.from_stdout, read_events, 0},
                                   {child.from_stderr, read_events, 0}}};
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
          ::write(child.to_stdin, input.data(), input.size());
      if (written > 0) {
        input.remove_prefix(static_cast<std::size_t>(written));
      }
      if (input.empty() || (written < 0 && errno != EAGAIN)) {
        close_descriptor(child.to_stdin);
      }
    }
    const std::array<std::pair<int*, std::string*>, 2> readers{
        {{&child.from_stdout, &outcome.out},
         {&child.from_stderr, &outcome.err}}};
    for (std::size_t i = 0; i < readers.size(); ++i) {
      if (watched[i + 1].revents == 0) {
        continue;
      }
      std::array<char, 65536> buffer{};
      const ssize_t got =
          ::read(*readers[i].first, buffer.data(), buffer.size());
      if (got > 0) {
        readers[i].second->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close_descriptor(*readers[i].first);
      }
    }
  }
  close_descriptor(child.to_stdin);
  close_descriptor(child.from_stdout);
  close_descriptor(child.from_stderr);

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
