// SPDX-License-Identifier: MIT
// Files for the tests: one in memory that holds given bytes, to be read as
// an input, gone when its last descriptor is closed; what a file holds, to
// check what was written; and what is left of an input for its next reader.
#pragma once

#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

// A new empty file in memory, its descriptor closed on exec. Throws
// std::runtime_error when none can be made.
inline int file_in_memory() {
  const int fd = ::memfd_create("velmora-test", MFD_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("cannot create a file in memory");
  }
  return fd;
}

// A new file in memory that holds `bytes`, its offset at the start.
inline int file_holding(std::string_view bytes) {
  const int fd = file_in_memory();
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot fill a file in memory");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  static_cast<void>(::lseek(fd, 0, SEEK_SET));
  return fd;
}

// Everything the file of `fd` holds, from its start; the file's offset
// stays where it is.
inline std::string contents(int fd) {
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

// Everything `fd` has left to read from where its offset stands, as the next
// reader of the same open file gets it: of a file, a pipe or any stream.
// The offset is left at the end.
inline std::string rest_of(int fd) {
  std::string text;
  std::array<char, 65536> buffer{};
  for (ssize_t got = 0; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return text;
}
