// SPDX-License-Identifier: MIT
// UTF-8 text as the player types it: checking it, repairing it for display,
// and trimming the white space around it. Every function takes arbitrary
// bytes; none reads outside the view it is given.
#pragma once

#include <string>
#include <string_view>

// True when `bytes` is well-formed UTF-8 (RFC 3629): no overlong forms, no
// surrogates, nothing above U+10FFFF, no stray or missing continuation bytes.
bool is_valid_utf8(std::string_view bytes);

// Returns `bytes` with each maximal ill-formed subpart replaced by U+FFFD, so
// that the result is always valid UTF-8. Valid UTF-8 comes back unchanged.
std::string repair_utf8(std::string_view bytes);

// Returns `text` without the characters with the Unicode White_Space property
// at its start and at its end (U+0009 to U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
// Characters inside the text are kept; bytes that are not well-formed UTF-8
// are never taken for white space.
std::string_view trim_white_space(std::string_view text);
