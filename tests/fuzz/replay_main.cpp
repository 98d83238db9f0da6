// SPDX-License-Identifier: MIT
// Runs a fuzz target over the files and folders named on the command line,
// so that the targets build and replay their corpus without libFuzzer. Each
// file is named before it runs, so that the last name printed is the input
// of a broken promise; a file that cannot be read fails the replay.
#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "file_in_memory.h"
#include "unique_fd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size);

namespace {

// Everything `file` holds. Throws std::system_error when it cannot be
// opened or read.
std::string bytes_of(const std::filesystem::path& file) {
  const unique_fd opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!opened) {
    throw std::system_error(errno, std::generic_category(), "open");
  }
  return contents(opened.get());
}

void replay(const std::filesystem::path& file) {
  static_cast<void>(std::fprintf(stderr, "replaying %s\n", file.c_str()));
  const std::string bytes = bytes_of(file);
  // A buffer of exactly the file's size, as libFuzzer gives.
  std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(exact.data(), exact.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t replayed = 0;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::filesystem::path path(argv[i]);
      if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
          replay(entry.path());
          ++replayed;
        }
      } else {
        replay(path);
        ++replayed;
      }
    }
  } catch (const std::exception& failure) {
    static_cast<void>(std::fprintf(
        stderr, "the replay stops at the input above: %s\n", failure.what()));
    return 1;
  }
  std::printf("replayed %zu inputs\n", replayed);
  return replayed > 0 ? 0 : 1;
}
