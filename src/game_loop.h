// SPDX-License-Identifier: MIT
// The game itself: the welcome, the upper limit, and turns without end until
// the player stops. It talks to the player only through the streams it is
// given and draws only from the engine it is given, so it can be played in
// memory with a seeded engine.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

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

// "Type 12 in binary\n".
std::string question_for(std::uint32_t n);

// "That's correct! 5 in binary is 101!\n" or "Nope! 5 in binary is 101!\n".
std::string verdict_for(bool right, std::uint32_t n, std::string_view binary);

// Plays one whole game. Returns when the player stops, by a stop word or by
// ending the input. Throws when reading `io.in` or writing `io.out` fails.
void play_game(const player_streams& io, random_engine& engine);
