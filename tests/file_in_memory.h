// SPDX-License-Identifier: MIT
// The bytes of a test's files: put into a new file in memory, gone when its
// last descriptor is closed, and read back from any file or stream, to
// check what was written or what is left for the next reader.
#pragma once

#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "unique_fd.h"

// A new empty file in memory, its descriptor closed on exec. Throws
// std::system_error when none can be made.
inline unique_fd file_in_memory() {
  unique_fd file(::memfd_create("velmora-test", MFD_CLOEXEC));
  if (!file) {
    throw std::system_error(errno, std::generic_category(), "memfd_create");
  }
  return file;
}

// A new file in memory that holds `bytes`, its offset at the start. Throws
// std::system_error when it cannot be made or filled.
inline unique_fd file_holding(std::string_view bytes) {
  unique_fd file = file_in_memory();
  while (!bytes.empty()) {
    const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
    if (written <= 0) {
      throw std::system_error(written < 0 ? errno : ENOSPC,
                              std::generic_category(),
                              "cannot fill a file in memory");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::lseek(file.get(), 0, SEEK_SET) != 0) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot rewind a file in memory");
  }
  return file;
}

namespace file_in_memory_detail {

// Everything `fd` gives until its end, read with `read_once(buffer, at)`,
// where `at` counts the bytes read so far. Throws std::system_error, saying
// `what` failed, when a read fails, so that a test never takes a failed
// read for the end of the file.
template <typename Read>
std::string read_to_end(Read read_once, const char* what) {
  std::string text;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = read_once(buffer, static_cast<off_t>(text.size()));
    if (got == 0) {
      return text;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::system_error(errno, std::generic_category(), what);
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace file_in_memory_detail

// Everything the file of `fd` holds, from its start; the file's offset
// stays where it is. Throws std::system_error when a read fails.
inline std::string contents(int fd) {
  return file_in_memory_detail::read_to_end(
      [fd](std::array<char, 65536>& buffer, off_t at) {
        return ::pread(fd, buffer.data(), buffer.size(), at);
      },
      "cannot read back a file");
}

// Everything `fd` has left to read from where its offset stands, as the next
// reader of the same open file gets it: of a file, a pipe or any stream.
// The offset is left at the end. Throws std::system_error when a read fails.
inline std::string rest_of(int fd) {
  return file_in_memory_detail::read_to_end(
      [fd](std::array<char, 65536>& buffer, off_t /*at*/) {
        return ::read(fd, buffer.data(), buffer.size());
      },
      "cannot read the rest of a stream");
}
