// SPDX-License-Identifier: MIT
// The game itself: the welcome, the upward limit, and turns without end until
// the player stops; and the engine it draws from, seeded from the system's
// entropy. It talks to the player only through the streams it is given and
// draws only from the engine it is given, so it can be played on any
// descriptors with a seeded engine.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>

#include "fixed_text.h"
#include "player_streams.h"

using random_engine = std::mt19937;

inline constexpr std::string_view welcome_message =
    "Welcome to velmora! Type \"quit\" anytime to stop playing.\n"
    "Provide an upward limit for generated numbers:\n";
inline constexpr std::string_view limit_too_low_message =
    "The upward limit must be at least 1!\n";

// This thread's engine, seeded from the operating system's entropy source
// when the thread first asks for it. Throws when no entropy can be had.
random_engine& thread_engine();

// Returns a number drawn uniformly from 0 to `upper_limit` - 1.
// REQUIRES: upper_limit >= 1.
std::uint32_t draw_below(std::uint32_t upper_limit, random_engine& engine);

// A question or a verdict, formatted in place: making one allocates nothing.
// The longest verdict takes 74 bytes.
using game_message = fixed_text<80>;

// "Type 12 in binary\n".
game_message question_for(std::uint32_t n);

// "That's correct! 5 in binary is 101!\n" or "Nope! 5 in binary is 101!\n",
// where `binary` is the binary text of `n`.
game_message verdict_for(bool right, std::uint32_t n, std::string_view binary);

// Plays one whole game. Returns when the player stops, by a stop word or by
// ending the input. Throws when reading `io.in` or writing `io.out` fails,
// and std::bad_alloc when memory runs out.
void play_game(player_streams& io, random_engine& engine);
