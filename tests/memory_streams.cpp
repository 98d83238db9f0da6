// SPDX-License-Identifier: MIT
#include "memory_streams.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

memory_streams::memory_streams(std::string_view input)
    : in_(file_holding(input)), out_(file_in_memory()), err_(file_in_memory()) {
  // The unique_fd members own these descriptors, so streams_ is usable only while they live.
  streams_.in.fd = in_.get();
  streams_.out = out_.get();
  streams_.err = err_.get();
}

void memory_streams::empty(int fd) {
  // Truncating keeps the file offset; without the seek, the next write would leave zero bytes
  // before it.
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot empty a file in memory");
  }
}
