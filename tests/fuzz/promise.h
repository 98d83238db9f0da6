// SPDX-License-Identifier: MIT
// How a fuzz target reports a broken promise: a line naming it, then an
// abort, which libFuzzer keeps as a crash with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void require(bool promise, const char* what) {
  if (!promise) {
    static_cast<void>(std::fprintf(stderr, "broken promise: %s\n", what));
    std::abort();
  }
}
