// SPDX-License-Identifier: MIT
// Files in memory for the tests, gone when their last descriptor is closed:
// one that holds given bytes, to be read as an input, and what one holds, to
// check what was written or what was left unread.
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

// What the file of `fd` holds from the byte at `from` to its end; the
// file's offset stays where it is.
inline std::string contents(int fd, off_t from = 0) {
  std::string text;
  std::array<char, 65536> buffer{};
  for (off_t at = from;;) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
    if (got <= 0) {
      return text;
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
    at += got;
  }
}
