// The name buffer and the identifier table: every name is interned once as an Identifier, so
// names compare by pointer. Names are assembled in one growable buffer of UTF-16 characters.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "support/global.h"

struct Arena;

struct Identifier {
  Identifier* next;  // next record of the same bucket
  int32_t kind;      // 1 for a name, the keyword's token kind for a keyword
  int32_t length;
  uint32_t hash;     // kept, so the table grows without hashing its names again
  uint32_t marks;    // IDENTIFIER_ marks that lookups read in place of a search
  // `length` UTF-16 characters follow the record.
};

// Some class of the compile (from source or a class file) has a member class of this name: a
// search of member classes for any other name finds none without a walk.
constexpr uint32_t IDENTIFIER_NAMES_MEMBER_CLASS = 1;
// Some file of the compile imports a class of this name by a single-type import: the imports of
// any other name need no look.
constexpr uint32_t IDENTIFIER_NAMES_SINGLE_IMPORT = 2;
// Some scope's list has had a member of this name (appendToScope): a name without the mark is no
// local or parameter of any body, and its uses need no walk of the scopes.
constexpr uint32_t IDENTIFIER_IN_SCOPE = 4;
// Whether the name is plain ASCII without '\\' and '~' was found (IDENTIFIER_PLAIN_KNOWN), and
// the answer (IDENTIFIER_PLAIN).
constexpr uint32_t IDENTIFIER_PLAIN_KNOWN = 8;
constexpr uint32_t IDENTIFIER_PLAIN = 16;

inline const uint16_t* identifierChars(const Identifier* id) {
  return reinterpret_cast<const uint16_t*>(id + 1);
}

void growNameBuffer();

inline void resetNameBuffer() {
  global.nameLength = 0;
}

inline void appendNameChar(uint16_t c) {
  if (global.nameLength == global.nameCapacity) growNameBuffer();
  global.nameBuffer[global.nameLength++] = c;
}

void appendNameUtf16(const uint16_t* characters, int32_t count);
// ASCII bytes, each a character of its own value.
void appendNameAscii(const char* bytes, int32_t count);
int32_t appendNameCString(const char* text);
// The number in decimal digits, a minus sign before a negative one.
void appendNameDecimal(int64_t number);
void appendNameUtf8(const char* bytes, int32_t count);
// Host text (a file name, a message text); a byte the codeset cannot decode stands for itself.
void appendNameNative(const char* text, int32_t count);
char* nameBufferToNative(Arena* arena);
// Mode 2: b holds 16-bit characters; any other mode: b holds bytes, compared unsigned.
int32_t compareNameChars(const uint16_t* a, const void* b, int32_t n, int32_t mode);
Identifier* lookupName(const uint16_t* characters, int32_t length, int32_t kind);
// As lookupName for the characters of `length` ASCII bytes (each below 0x80), read in place.
Identifier* lookupAsciiName(const char* bytes, int32_t length, int32_t kind);
Identifier* enterName(const char* text, int32_t kind);

// A direct-mapped cache before the table for the names the scanner reads where they stand: a name
// of up to 16 bytes, none of them NUL, is its two words of bytes (which also tell its length), found
// by one probe without a walk, a comparison of characters or a write. An entry holds only while the
// table it came from lives: a new table begins with the cache emptied, and lookupShortAsciiName
// reads none while no table exists (a released compile).
struct NameCacheEntry {
  uint64_t words[2];
  Identifier* id;
  uint64_t unused;  // an entry of 32 bytes is found by a shift
};

constexpr int32_t NAME_CACHE_BITS = 11;
constexpr int32_t NAME_CACHE_LONGEST = 16;

extern NameCacheEntry nameCache[1 << NAME_CACHE_BITS];

// The bytes of a name of each length in its two words.
struct NameCacheMasks {
  uint64_t words[NAME_CACHE_LONGEST + 1][2];
};

constexpr NameCacheMasks makeNameCacheMasks() {
  NameCacheMasks table{};
  for (int32_t length = 0; length <= NAME_CACHE_LONGEST; length++) {
    for (int32_t word = 0; word < 2; word++) {
      int32_t bytes = length - 8 * word;
      table.words[length][word] = bytes <= 0 ? 0 : bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
    }
  }
  return table;
}

inline constexpr NameCacheMasks nameCacheMasks = makeNameCacheMasks();

// The table's lookup for a name the cache has not got, which the entry then holds.
Identifier* lookupAsciiNameForCache(const char* bytes, int32_t length, NameCacheEntry* entry, uint64_t word0,
                                    uint64_t word1);

// The cache's entry for a name of 1 to 16 ASCII bytes in its two words, masked to its length.
inline NameCacheEntry* nameCacheEntry(uint64_t word0, uint64_t word1) {
  uint64_t hash = (word0 ^ (word1 * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
  return &nameCache[hash >> (64 - NAME_CACHE_BITS)];
}

// An empty entry holds two zero words, which no name of one byte or more that is not NUL has.
inline bool nameCacheHolds(const NameCacheEntry* entry, uint64_t word0, uint64_t word1) {
  return entry->words[0] == word0 && entry->words[1] == word1;
}

// As lookupAsciiName(bytes, length, 1) (a name's kind) for a name of 1 to 16 ASCII bytes, none of
// them NUL, of which the sixteen bytes from `bytes` may all be read.
inline Identifier* lookupShortAsciiName(const char* bytes, int32_t length) {
  uint64_t word0;
  uint64_t word1;
  std::memcpy(&word0, bytes, 8);
  std::memcpy(&word1, bytes + 8, 8);
  word0 &= nameCacheMasks.words[length][0];
  word1 &= nameCacheMasks.words[length][1];
  NameCacheEntry* entry = nameCacheEntry(word0, word1);
  if (nameCacheHolds(entry, word0, word1) && global.identifierBuckets != 0) return entry->id;
  return lookupAsciiNameForCache(bytes, length, entry, word0, word1);
}

// Whether the cache holds the name of 1 to 16 ASCII bytes, none of them NUL, whose sixteen bytes
// from its first are `loaded`, and its identifier into *id; when not, lookupShortAsciiName enters
// it. Only while a table exists: the scanner reads names after initScanner has made one.
inline bool cachedLoadedAsciiName(int32_t length, __m128i loaded, Identifier** id) {
  __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nameCacheMasks.words[length]));
  __m128i name = _mm_and_si128(loaded, mask);
  auto word0 = static_cast<uint64_t>(_mm_cvtsi128_si64(name));
  auto word1 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(name, name)));
  const NameCacheEntry* entry = nameCacheEntry(word0, word1);
  if (!nameCacheHolds(entry, word0, word1)) return false;
  *id = entry->id;
  return true;
}

// Grows the table to `buckets` buckets (a power of two) at once, unless it has as many: for a step
// known to bring that many names.
void reserveNames(uint32_t buckets);
// The bucket a name hashes to in the table as it stands.
int32_t nameBucket(const uint16_t* characters, int32_t length);
// How many records lookups have compared with a name, for tests that prove a lookup does not walk.
int64_t nameProbeCount();
