// SPDX-License-Identifier: MIT
// The skip of a GoogleTest test that cannot run here, with its reason.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_needs.h"

// Skips the test that it stands in, with the reason, when the machine or
// the build lacks any of the test_need values given. A macro, since
// GTEST_SKIP returns only from the function it is written in.
#define SKIP_UNLESS(...)                           \
  do {                                             \
    if (const std::optional<std::string> why_not = \
            cannot_run({__VA_ARGS__})) {           \
      GTEST_SKIP() << *why_not;                    \
    }                                              \
  } while (false)
