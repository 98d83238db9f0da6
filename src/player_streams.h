// SPDX-License-Identifier: MIT
// The three streams the game talks to the player through, as the game uses
// them: which of them are terminals, the screen line that a line ended
// without a line feed leaves open on a terminal, and the end of the input
// and the output once the game is over. The only code of the game that reads
// or writes the standard streams is here and in the files it uses
// (line_reader.h, system_calls.h). The streams are used as file
// descriptors, with no buffering of their own: every message leaves as it
// is written.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "line_reader.h"

struct player_streams {
  line_reader in;
  int out = -1;
  int err = -1;
  // Which of the streams are terminals. On a terminal, what the player
  // typed is quoted with what the terminal would act on or draw as nothing
  // made visible, and a message starts on a screen line of its own.
  bool in_is_terminal = false;
  bool out_is_terminal = false;
  bool err_is_terminal = false;
  // The player ended a line at the terminal without a line feed (with
  // Ctrl-D): the terminal's echo of it leaves the cursor on its screen
  // line, which the next message written to a terminal ends first.
  bool screen_line_open = false;
};

// The process's standard input, output and error, and which of them are
// terminals, as they are when the game starts; the reader starts at the
// input's offset (offset_of).
player_streams standard_streams();

// Reads the player's next line from `io.in` as read_line reads it from a
// line_reader. A line that ends without a line feed on a terminal leaves
// `io.screen_line_open`.
std::optional<std::string_view> read_line(player_streams& io);

// Writes `parts` one after the other to `io.out` as one message: in one
// write whenever the stream takes it whole (write_all). When the player's
// last line left its screen line open (`io.screen_line_open`) and `io.out`
// is a terminal, the message starts with a line feed, as a shell's prompt
// does after output without one, and the screen line is closed; a message
// to a stream that is not a terminal leaves it open. Throws when the write
// fails ("cannot write standard output", as by throw_failure).
// REQUIRES: four parts at the most.
void write_message(player_streams& io,
                   std::initializer_list<std::string_view> parts);

// Writes `parts` to `io.err` as write_message writes to `io.out`. A failure
// is ignored: there is no better place left to report it.
void write_diagnostic(player_streams& io,
                      std::initializer_list<std::string_view> parts);

// Ends `io`'s input and output once the game is over: the reader gives back
// what it read past the last line to the open file (give_back_unread), for
// whatever reads it next (the next command of a shell script), and the
// output is closed (close_stream), so that a failure the system reports only
// at the close is still reported. Throws when either fails. Neither `io.in`
// nor `io.out` may be used after it; `io.err` may.
void end_streams(player_streams& io);
