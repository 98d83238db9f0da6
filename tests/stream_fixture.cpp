// SPDX-License-Identifier: MIT
#include "stream_fixture.h"

#include <stdexcept>

namespace {

std::FILE* temporary_file() {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    throw std::runtime_error("cannot create a temporary file");
  }
  return file;
}

}  // namespace

stream_fixture::stream_fixture(std::string_view input)
    : in_(temporary_file()), out_(temporary_file()), err_(temporary_file()) {
  static_cast<void>(std::fwrite(input.data(), 1, input.size(), in_.get()));
  std::rewind(in_.get());
}

std::string stream_fixture::contents(std::FILE* file) {
  static_cast<void>(std::fflush(file));
  const long end = std::ftell(file);
  std::string text(static_cast<std::size_t>(end), '\0');
  std::rewind(file);
  const std::size_t read = std::fread(text.data(), 1, text.size(), file);
  text.resize(read);
  static_cast<void>(std::fseek(file, 0, SEEK_END));
  return text;
}
