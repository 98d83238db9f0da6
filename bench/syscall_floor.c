/* SPDX-License-Identifier: MIT */
/* The syscall floor for the benchmark: the writes a game of answers must
 * make, one per message, and nothing else. It reads its input in large
 * blocks and judges nothing: the first line is taken for the limit, the last
 * for the stop word, and every line between for a right answer to "Type 0
 * in binary", which is what the benchmark's scripted game at limit 1 holds.
 * A game that costs no more than this per turn is as cheap as its writes. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char welcome[] =
    "Welcome to velmora! Type \"quit\" anytime to stop playing.\n"
    "Provide an upward limit for generated numbers:\n";
static const char question[] = "Type 0 in binary\n";
static const char verdict[] = "That's correct! 0 in binary is 0!\n";
static const char stopping[] = "Stopping...\n";

static void say(const char* text, size_t size) {
  if (write(STDOUT_FILENO, text, size) != (ssize_t)size) {
    fputs("syscall floor: cannot write standard output\n", stderr);
    exit(1);
  }
}

int main(void) {
  static char block[1 << 16];
  long lines = 0;
  ssize_t got;
  say(welcome, sizeof welcome - 1);
  while ((got = read(STDIN_FILENO, block, sizeof block)) > 0) {
    const char *at = block, *end = block + got, *line_feed;
    while ((line_feed = memchr(at, '\n', (size_t)(end - at))) != NULL) {
      lines++;
      at = line_feed + 1;
    }
  }
  /* The limit, then an answer on every line but the stop word. */
  if (lines >= 1) say(question, sizeof question - 1);
  for (long answer = 1; answer < lines - 1; answer++) {
    say(verdict, sizeof verdict - 1);
    say(question, sizeof question - 1);
  }
  say(stopping, sizeof stopping - 1);
  return 0;
}
