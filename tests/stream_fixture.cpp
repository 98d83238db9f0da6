// SPDX-License-Identifier: MIT
#include "stream_fixture.h"

#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace {

// A file in memory, gone when its descriptor is closed.
int file_in_memory() {
  const int fd = ::memfd_create("velmora-test", MFD_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("cannot create a file in memory");
  }
  return fd;
}

}  // namespace

int stream_fixture::file_holding(std::string_view bytes) {
  const int fd = file_in_memory();
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) {
      throw std::runtime_error("cannot fill a file in memory");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  static_cast<void>(::lseek(fd, 0, SEEK_SET));
  return fd;
}

stream_fixture::stream_fixture(std::string_view input) {
  streams_.in.fd = file_holding(input);
  streams_.out = file_in_memory();
  streams_.err = file_in_memory();
}

stream_fixture::~stream_fixture() {
  ::close(streams_.in.fd);
  ::close(streams_.out);
  ::close(streams_.err);
}

std::string stream_fixture::contents(int fd) {
  std::string text;
  std::array<char, 65536> buffer{};
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
    if (got <= 0) {
      return text;
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
    at += got;
  }
}

std::string stream_fixture::rest_of(int fd) {
  std::string text;
  std::array<char, 65536> buffer{};
  for (ssize_t got = 0; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return text;
}

void stream_fixture::empty(int fd) {
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    throw std::runtime_error("cannot empty a file in memory");
  }
}
