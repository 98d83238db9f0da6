// SPDX-License-Identifier: MIT
// The check of a GoogleTest test that a call throws the game's failure: a
// std::runtime_error with the message it is expected to give.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// Calls `call` and checks that it throws a std::runtime_error whose what()
// is `expected`. Otherwise the test fails, and goes on: the failure names
// the message expected, and what came instead (nothing thrown, another
// message, or another exception).
template <typename Call>
void expect_thrown(std::string_view expected, Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const std::runtime_error& failure) {
    EXPECT_EQ(expected, std::string_view(failure.what()))
        << "the message thrown";
    return;
  } catch (const std::exception& other) {
    ADD_FAILURE() << "expected a std::runtime_error \"" << expected
                  << "\", but another exception came: " << other.what();
    return;
  }
  ADD_FAILURE() << "expected a std::runtime_error \"" << expected
                << "\", but nothing was thrown";
}
