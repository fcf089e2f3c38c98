// The file-system boundary of the host: names the compiler builds or reads may separate
// directories with "\" as well as "/"; the host is handed "/" only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t HOST_PATH_MAX = 4096;

// Copies `path` into `buffer` with every "\" that begins a character turned into "/" (the trail
// byte of a double-byte character stays as it is); false when it does not fit.
bool toHostPath(const char* path, char* buffer, size_t size);
// The name to hand the host: `path` itself when it has no "\\", else its toHostPath form in
// `buffer`; null when it does not fit.
const char* hostPathOf(const char* path, char* buffer, size_t size);

// Eight bytes of a path at a time: the high bit of each byte of `word` that is "/" or "\\", exactly
// (no carry crosses a byte), and the word's ASCII test.
constexpr uint64_t PATH_WORD_LOW_BYTES = 0x0101010101010101ull;
constexpr uint64_t PATH_WORD_HIGH_BITS = 0x8080808080808080ull;

inline uint64_t loadPathWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline uint64_t zeroBytesOf(uint64_t word) {
  return ~(((word & ~PATH_WORD_HIGH_BITS) + ~PATH_WORD_HIGH_BITS) | word | ~PATH_WORD_HIGH_BITS);
}

inline uint64_t separatorBytesOf(uint64_t word) {
  return zeroBytesOf(word ^ (PATH_WORD_LOW_BYTES * '/')) | zeroBytesOf(word ^ (PATH_WORD_LOW_BYTES * '\\'));
}

inline bool isAsciiWord(uint64_t word) {
  return (word & PATH_WORD_HIGH_BITS) == 0;
}

// The directory of the running executable, or false when the host cannot tell.
bool executableDirectory(char* buffer, size_t size);

// The current directory, or false. The host is asked once until forgetCurrentDirectory: the
// compiler never changes directory itself.
bool currentDirectory(char* buffer, size_t size);
// Each compile takes the directory afresh: a host process may have moved between two compiles.
void forgetCurrentDirectory();

// Path lists split on ";" and, on POSIX hosts, on ":" too.
bool isPathListSeparator(char c);
constexpr char HOST_PATH_LIST_SEPARATOR = ':';
