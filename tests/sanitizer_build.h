// SPDX-License-Identifier: MIT
// Whether the program was built with AddressSanitizer, as g++ and clang
// each say it, for the tests that it defeats.
#pragma once

constexpr bool built_with_address_sanitizer() {
#ifdef __SANITIZE_ADDRESS__
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}
