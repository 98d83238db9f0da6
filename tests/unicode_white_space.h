// SPDX-License-Identifier: MIT
// The characters of Unicode's White_Space property, which the manual has a
// line trimmed of at either end, as the tests' model of that rule: written
// out from Unicode's list, apart from the game's own code.
#pragma once

#include <array>

// Every code point with the White_Space property, in increasing order.
inline constexpr std::array<char32_t, 25> white_space_code_points = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D,  // tab, LF, VT, FF, CR
    0x0020,                                  // space
    0x0085,                                  // next line
    0x00A0,                                  // no-break space
    0x1680,                                  // Ogham space mark
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004,  // en quad to
    0x2005, 0x2006, 0x2007, 0x2008, 0x2009,  // thin space,
    0x200A,                                  // hair space
    0x2028,                                  // line separator
    0x2029,                                  // paragraph separator
    0x202F,                                  // narrow no-break space
    0x205F,                                  // medium mathematical space
    0x3000,                                  // ideographic space
};
