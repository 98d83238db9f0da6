// SPDX-License-Identifier: MIT
// Binary notation: a number written in base 2, and that text read back as a
// decimal numeral, which is the answer the player is expected to type.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "fixed_text.h"

// The binary text of a 32-bit number, held by value: 32 digits at most.
using binary_numeral = fixed_text<32>;

// Returns `n` in base 2: the digits "0" and "1" only, most significant first,
// with no leading zeros, prefix or sign. The text of 0 is "0".
binary_numeral binary_text(std::uint32_t n);

// The highest number whose expected answer fits in 32 bits: its text, ten
// ones, is 1111111111 in decimal, and the eleven digits of 1024 and every
// number above it make more than 4294967295. The game asks for the answer to
// a number above it as digits of any length, compared with its binary text.
inline constexpr std::uint32_t highest_with_32_bit_answer = 1023;

// Returns the unsigned 32-bit number that `text`, a binary text, denotes
// when read as a decimal numeral (for "101", one hundred and one), as
// decimal_value reads it. The texts of 0 to highest_with_32_bit_answer
// always have one; the longer texts of the numbers above it yield nullopt.
std::optional<std::uint32_t> expected_answer(std::string_view text);
