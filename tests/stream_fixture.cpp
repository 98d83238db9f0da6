// SPDX-License-Identifier: MIT
#include "stream_fixture.h"

#include <sys/types.h>
#include <unistd.h>

#include <stdexcept>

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

void stream_fixture::empty(int fd) {
  // ftruncate leaves the file offset where it was, so without the seek the next write would start
  // past the new end and leave zero bytes before it.
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    throw std::runtime_error("cannot empty a file in memory");
  }
}
