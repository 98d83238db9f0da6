/* SPDX-License-Identifier: MIT */
/* The floor reference for the benchmark, its yardstick: a second copy of the
 * game on purpose, written as plain C with stdio only, doing what velmora
 * does the way a benchmark can see it, as cheaply as plain C can, so that
 * bench/run can set what velmora costs against what such a program costs.
 * The same messages, each passed on with one write (a complaint about
 * invalid UTF-8 in writes of 64 KiB); lines read with getline through a
 * buffer of 64 KiB, what a pipe holds; the same judging of a line (UTF-8
 * check and repair, White_Space trimming, one optional "+", ASCII digits, 32
 * bits up to 1023 and any length above, the stop words); a complaint written
 * from where getline left the line, or repaired as it is written; the same
 * ends. What keeps the copy honest is CI's floors stage: there
 * `bench/run --check-only` compares the bytes this program writes with the
 * game's on each input that bench/run reads from a file, invalid UTF-8 among
 * them, and the stage fails if they differ on any one, so that no figure
 * compares two programs that do different things. It is kept only as that
 * measure: velmora's tests and its manual, not this file, say what the rules
 * are. */
#define _POSIX_C_SOURCE 200809L /* getline */

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char welcome[] =
    "Welcome to velmora! Type \"quit\" anytime to stop playing.\n"
    "Provide an upward limit for generated numbers:\n";

static void fail(const char* what) {
  fprintf(stderr, "velmora: %s\n", what);
  exit(1);
}

static void say(const char* text, size_t size) {
  if (fwrite(text, 1, size, stdout) != size || fflush(stdout) != 0)
    fail("cannot write standard output");
}

/* Length of the well-formed UTF-8 sequence at s, or 0 with *bad set to the
 * length of its maximal ill-formed subpart. */
static size_t utf8_step(const unsigned char* s, size_t n, size_t* bad) {
  unsigned char lo = 0x80, hi = 0xBF;
  size_t need, i;
  if (s[0] < 0x80) return 1;
  if (s[0] >= 0xC2 && s[0] <= 0xDF)
    need = 1;
  else if (s[0] == 0xE0) {
    need = 2;
    lo = 0xA0;
  } else if (s[0] == 0xED) {
    need = 2;
    hi = 0x9F;
  } else if (s[0] >= 0xE1 && s[0] <= 0xEF)
    need = 2;
  else if (s[0] == 0xF0) {
    need = 3;
    lo = 0x90;
  } else if (s[0] >= 0xF1 && s[0] <= 0xF3)
    need = 3;
  else if (s[0] == 0xF4) {
    need = 3;
    hi = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  for (i = 1; i <= need; i++) {
    if (i >= n || s[i] < lo || s[i] > hi) {
      *bad = i;
      return 0;
    }
    lo = 0x80;
    hi = 0xBF;
  }
  return need + 1;
}

/* The length of the run of ASCII bytes at s, found a word at a time. */
static size_t ascii_run(const unsigned char* s, size_t n) {
  const uint64_t high_bits = 0x8080808080808080u;
  uint64_t word;
  size_t at = 0;
  for (; n - at >= sizeof word; at += sizeof word) {
    memcpy(&word, s + at, sizeof word);
    if ((word & high_bits) != 0) break;
  }
  while (at < n && s[at] < 0x80) at++;
  return at;
}

/* The offset of the first maximal ill-formed subpart in s, its length in
 * *bad; or n if there is none. */
static size_t first_ill_formed(const unsigned char* s, size_t n, size_t* bad) {
  size_t at = 0, step;
  for (;;) {
    at += ascii_run(s + at, n - at);
    if (at == n) return n;
    step = utf8_step(s + at, n - at, bad);
    if (step == 0) return at;
    at += step;
  }
}

static size_t space_at(const unsigned char* s, size_t n) {
  if (n >= 1 && ((s[0] >= 9 && s[0] <= 13) || s[0] == ' ')) return 1;
  if (n >= 2 && s[0] == 0xC2 && (s[1] == 0x85 || s[1] == 0xA0)) return 2;
  if (n >= 3 && ((s[0] == 0xE1 && s[1] == 0x9A && s[2] == 0x80) ||
                 (s[0] == 0xE2 && s[1] == 0x80 &&
                  ((s[2] >= 0x80 && s[2] <= 0x8A) || s[2] == 0xA8 ||
                   s[2] == 0xA9 || s[2] == 0xAF)) ||
                 (s[0] == 0xE2 && s[1] == 0x81 && s[2] == 0x9F) ||
                 (s[0] == 0xE3 && s[1] == 0x80 && s[2] == 0x80)))
    return 3;
  return 0;
}

static size_t space_before(const unsigned char* s, size_t n) {
  size_t k;
  for (k = 1; k <= 3 && k <= n; k++)
    if (space_at(s + n - k, k) == k) return k;
  return 0;
}

/* 0: not a number, 1: a number (digits at *d, *dn long), 2: a stop word. */
static int judge(const char* line, size_t n, const char** d, size_t* dn) {
  const unsigned char* s = (const unsigned char*)line;
  size_t k, i;
  /* Trimming takes only well-formed white space, and digits and stop words
   * are ASCII: a line that holds either is valid UTF-8 throughout, and only
   * a complaint needs the check. */
  while ((k = space_at(s, n)) != 0) {
    s += k;
    n -= k;
  }
  while ((k = space_before(s, n)) != 0) n -= k;
  if (n == 4 && (memcmp(s, "quit", 4) == 0 || memcmp(s, "stop", 4) == 0 ||
                 memcmp(s, "exit", 4) == 0))
    return 2;
  if ((n == 2 && memcmp(s, ":q", 2) == 0) || (n == 1 && s[0] == 'q')) return 2;
  if (n > 0 && s[0] == '+') {
    s++;
    n--;
  }
  if (n == 0) return 0;
  for (i = 0; i < n; i++)
    if (s[i] < '0' || s[i] > '9') return 0;
  while (n > 1 && s[0] == '0') {
    s++;
    n--;
  }
  *d = (const char*)s;
  *dn = n;
  return 1;
}

static const char suffix[] = " is not a number!\n";

/* The repair of an invalid line, written whenever it fills; a valid run as
 * long as the buffer is written from where it lies. */
static char repaired[1 << 16];
static size_t held;

static void put(const char* text, size_t size) {
  if (size > sizeof repaired - held) {
    fwrite(repaired, 1, held, stderr);
    held = 0;
    if (size >= sizeof repaired) {
      fwrite(text, 1, size, stderr);
      return;
    }
  }
  memcpy(repaired + held, text, size);
  held += size;
}

/* The complaint about the n bytes of the line in getline's buffer *line of
 * *cap bytes. A valid line is written from where it lies, the suffix put
 * after it in the buffer so that it leaves in one write. An invalid one is
 * written as its valid runs with a U+FFFD for each maximal ill-formed
 * subpart between them, gathered in the repair buffer. */
static void complain(char** line, size_t* cap, size_t n) {
  const unsigned char* s = (const unsigned char*)*line;
  size_t bad, run = 0, at = first_ill_formed(s, n, &bad);
  if (at == n) {
    if (*cap < n + sizeof suffix - 1) {
      char* grown = realloc(*line, n + sizeof suffix - 1);
      if (grown == NULL) fail("out of memory");
      *line = grown;
      *cap = n + sizeof suffix - 1;
    }
    memcpy(*line + n, suffix, sizeof suffix - 1);
    fwrite(*line, 1, n + sizeof suffix - 1, stderr);
    return;
  }
  while (at < n) {
    put(*line + run, at - run);
    put("\xEF\xBF\xBD", 3);
    run = at + bad;
    at = run + first_ill_formed(s + run, n - run, &bad);
  }
  put(*line + run, n - run);
  put(suffix, sizeof suffix - 1);
  fwrite(repaired, 1, held, stderr);
  held = 0;
}

/* Reads lines until one holds a number (1, its digits in *d) or a stop word
 * or the end of input (0, "Stopping..." written). `bits32` refuses numbers
 * above 4294967295. */
static int ask(char** line, size_t* cap, const char** d, size_t* dn,
               int bits32) {
  ssize_t got;
  int kind;
  for (;;) {
    got = getline(line, cap, stdin);
    if (got < 0) {
      if (ferror(stdin)) fail("cannot read standard input");
      break;
    }
    kind = judge(*line, (size_t)got, d, dn);
    if (kind == 1 && bits32 &&
        (*dn > 10 || (*dn == 10 && memcmp(*d, "4294967295", 10) > 0)))
      kind = 0;
    if (kind == 1) return 1;
    if (kind == 2) break;
    complain(line, cap, (size_t)got);
  }
  say("Stopping...\n", 12);
  return 0;
}

static uint64_t state = 0x853c49e6748fea9bULL;

static uint32_t next32(void) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return (uint32_t)(state >> 32);
}

/* Lemire's unbiased draw below `limit`. */
static uint32_t draw_below(uint32_t limit) {
  uint64_t m = (uint64_t)next32() * limit;
  uint32_t low = (uint32_t)m, threshold;
  if (low < limit) {
    threshold = (uint32_t)-limit % limit;
    while (low < threshold) {
      m = (uint64_t)next32() * limit;
      low = (uint32_t)m;
    }
  }
  return (uint32_t)(m >> 32);
}

int main(void) {
  static char input[1 << 16];
  char *line = NULL, binary[33], text[128];
  size_t cap = 0, dn, bn;
  const char* d;
  uint32_t limit = 0, n, v;
  int i, right;
  FILE* entropy = fopen("/dev/urandom", "rb");
  if (entropy != NULL) {
    if (fread(&state, sizeof state, 1, entropy) != 1 || state == 0) state = 1;
    fclose(entropy);
  }
  signal(SIGPIPE, SIG_IGN);
  setvbuf(stdin, input, _IOFBF, sizeof input);
  setvbuf(stdout, NULL, _IOFBF, BUFSIZ);
  setvbuf(stderr, NULL, _IONBF, 0);
  say(welcome, sizeof welcome - 1);
  while (limit == 0) {
    if (!ask(&line, &cap, &d, &dn, 1)) goto done;
    for (limit = 0, i = 0; i < (int)dn; i++)
      limit = limit * 10 + (uint32_t)(d[i] - '0');
    if (limit == 0) fputs("The upward limit must be at least 1!\n", stderr);
  }
  for (;;) {
    n = draw_below(limit);
    for (bn = 0, v = n; bn == 0 || v != 0; v >>= 1)
      binary[bn++] = (char)('0' + (v & 1));
    for (i = 0; i < (int)bn / 2; i++) {
      char t = binary[i];
      binary[i] = binary[bn - 1 - i];
      binary[bn - 1 - i] = t;
    }
    binary[bn] = '\0';
    say(text, (size_t)snprintf(text, sizeof text, "Type %u in binary\n", n));
    if (!ask(&line, &cap, &d, &dn, n < 1024)) goto done;
    right = dn == bn && memcmp(d, binary, bn) == 0;
    say(text,
        (size_t)snprintf(text, sizeof text, "%s%u in binary is %s!\n",
                         right ? "That's correct! " : "Nope! ", n, binary));
  }
done:
  free(line);
  if (fclose(stdout) != 0) fail("cannot write standard output");
  return 0;
}
