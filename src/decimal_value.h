// SPDX-License-Identifier: MIT
// Decimal numerals read as unsigned 32-bit numbers: the one reading that the
// player's numbers and the expected answers both go through.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Returns the number that `digits` denotes in decimal: one or more ASCII
// digits and nothing else, leading zeros allowed ("007" is 7). Returns
// nullopt for any other text (empty, a sign, a space) and for a value above
// 4294967295, whatever its length.
std::optional<std::uint32_t> decimal_value(std::string_view digits);
