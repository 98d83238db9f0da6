// SPDX-License-Identifier: MIT
#include "temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "file_in_memory.h"
#include "unique_fd.h"

// Makes the file in TMPDIR, or in /tmp when that is unset, and keeps only its path: the descriptor
// closes when the constructor ends, and contents() opens the path anew on each call, so it sees
// what a child has written since.
temporary_file::temporary_file() {
  const char* folder = std::getenv("TMPDIR");
  path_ =
      std::string(folder != nullptr ? folder : "/tmp") + "/velmora-test-XXXXXX";
  // mkstemp writes the chosen name over the X's in place.
  const unique_fd file(::mkstemp(path_.data()));
  if (!file) {
    throw std::system_error(errno, std::generic_category(),
                            "mkstemp of " + path_);
  }
}

temporary_file::~temporary_file() { ::unlink(path_.c_str()); }

std::string temporary_file::contents() const {
  const unique_fd file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    throw std::system_error(errno, std::generic_category(), "open of " + path_);
  }
  return ::contents(file.get());
}
