// SPDX-License-Identifier: MIT
// An empty file of the test's own on disk, for what a child writes by path
// (a trace, a stream opened by name), removed when the test ends.
#pragma once

#include <string>

class temporary_file {
 public:
  // Throws std::system_error when the file cannot be made: the test stops
  // there, failed with the reason, as GoogleTest takes an exception.
  temporary_file();
  ~temporary_file();
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;

  const std::string& path() const { return path_; }
  // What the file holds now. Throws std::system_error when it cannot be
  // opened or read.
  std::string contents() const;

 private:
  std::string path_;
};
