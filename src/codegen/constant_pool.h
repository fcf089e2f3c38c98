// The constant pool of the class being generated. Every constant appears once: Utf8 strings are
// texts of the whole compile that each pool notes its indexes of, the other entries are found
// through a hash table of the pool, and an entry's bytes are appended to the
// pool buffer when it is first asked for, after the entries it refers to, so the pool is in the
// order of first need. Every add function returns the pool index (from 1); the state lives in
// ClassGenState and is cleared for each class (initConstantPool).
#pragma once

#include <cstdint>

#include "codegen/output_buffers.h"
#include "support/class_file_format.h"

struct ClassDef;
struct Identifier;
struct Member;
struct Type;

// The largest pool count a class file can hold (constant_pool_count is the count + 1).
constexpr int32_t MAX_POOL_COUNT = 65534;
// The longest modified-UTF-8 form one Utf8 entry can hold.
constexpr int32_t MAX_UTF8_BYTES = 65535;

// A constant other than a Utf8, keyed by its tag and two words:
//   Integer, Float: the 32 bits, 0      Long: high, low      Double: low, high
//   Class, String: the Utf8 index, 0    Fieldref, Methodref, InterfaceMethodref: class, NameAndType
//   NameAndType: the name's Utf8 index, the descriptor's Utf8 index
struct ConstantEntry {
  ConstantEntry* next;  // in its bucket (none for a two-index entry)
  int32_t index;        // 0 until appended; never wraps, so 0 keeps its meaning past the limit
  uint8_t tag;
  uint32_t first;
  uint32_t second;
};

// A text of the compile, kept in its modified UTF-8 form whichever width it came in: two strings
// are the same text exactly when those bytes are the same, and every pool that holds a text holds
// this record of it. `index` is its index in the pool numbered `pool`, the last one it was added
// to (the pool's own table knows the others).
struct Utf8Entry {
  Utf8Entry* next;       // in its bucket of the compile's texts
  const uint8_t* bytes;  // `length` of them, behind the entry
  int32_t index;
  int32_t length;
  uint32_t hash;
  uint32_t pool;
  int32_t parameters;  // a kept method descriptor: how many parameters it was made from
  // What the stack-depth pass read from the text as a descriptor (its slots), kept for every later
  // class that names it: 0 until first read.
  mutable uint32_t stackShape;
};

// A text's index in one pool.
struct PoolText {
  const Utf8Entry* text;
  int32_t index;
};

inline const uint8_t* utf8EntryBytes(const Utf8Entry* entry) {
  return entry->bytes;
}

// A two-index entry (a reference or NameAndType) by its key: the tag above the two indexes.
struct PoolPair {
  uint64_t key;
  ConstantEntry* entry;
};

// What one pool index holds, for readers of finished code (the stack-depth pass): exactly one of
// the two is set; neither for the second slot of a Long or Double.
struct PoolSlot {
  const ConstantEntry* constant;
  const Utf8Entry* utf8;
};

// The tables grow with the pool (the constants' a power of two of buckets, at most two entries
// per bucket on average), so a lookup stays short however many constants a class has.
struct ConstantPool {
  uint32_t number;  // of the pool, from 1, never the same twice in a process
  int32_t count;    // slots used so far: the last index handed out
  // The texts the pool holds: open addressing by the text's address (a null text is free), a power
  // of two of slots at most half full.
  PoolText* texts;
  uint32_t textMask;
  uint32_t textCount;
  // The other constants, chained by hash.
  ConstantEntry** constantTable;
  uint32_t constantBuckets;
  uint32_t constantEntries;
  // The references and NameAndType entries: open addressing (a key of 0 is free), a power of two of
  // slots at most half full.
  PoolPair* pairs;
  uint32_t pairMask;
  uint32_t pairCount;
  PoolSlot* slots;  // indexed by pool index, up to MAX_POOL_COUNT + 1
  int32_t slotCapacity;
  OutputBuffer buffer;
};

// Empties both tables, sets the count to 0 and makes the pool buffer new.
void initConstantPool();

// Strings: width 1 for 8-bit characters (taken as U+0000 to U+00FF), 2 for 16-bit ones; the same
// text reaches the same entry in either width. A string whose modified UTF-8 passes
// MAX_UTF8_BYTES is reported ("exceeded.max.string") and written cut at a character boundary.
uint16_t addUtf8Chars(const void* characters, int32_t length, int32_t width);
uint16_t addUtf8(const char* text);
uint16_t addIdentifierUtf8(const Identifier* identifier);
// A text that stays as it is at its address until the compile ends (a literal, a class's dotted
// name): its modified UTF-8 is made once, as a name's is.
uint16_t addLastingUtf8(const char* text);

uint16_t addInteger(int32_t value);
// The double is narrowed to a float, whose bits are the key.
uint16_t addFloat(double value);
uint16_t addLong(int64_t value);
uint16_t addDouble(double value);
uint16_t addString(uint16_t utf8Index);
// Class entries: of a class by its internal name (0 for no class; notes a dependency), and of an
// array type by its descriptor (0 for no type).
uint16_t addClass(ClassDef* cls);
uint16_t addArrayClass(const Type* type);
// The member's name ("<init>" for a constructor, which has none) with the field descriptor of its
// type when `field`, else its method descriptor.
uint16_t addNameAndType(const Member* member, bool field);
// References to a member, naming its declaring class, or `through` when that is given.
uint16_t addFieldRef(const Member* field, ClassDef* through = nullptr);
uint16_t addMethodRef(const Member* method, ClassDef* through = nullptr);
uint16_t addInterfaceMethodRef(const Member* method, ClassDef* through = nullptr);
// The same from indexes already in the pool, for references no Member stands for.
uint16_t addNameAndTypeIndexes(uint16_t nameIndex, uint16_t descriptorIndex);
uint16_t addMemberRefIndexes(uint8_t tag, uint16_t classIndex, uint16_t nameAndTypeIndex);

// The entry for a key, found or made; a made one has index 0, and the caller appends its bytes
// and numbers it (appendConstant). Not for the references and NameAndType entries, which have a
// table of their own.
ConstantEntry* findOrAddConstant(uint8_t tag, uint32_t first, uint32_t second);
// The text of the characters, found or made; not added to the pool.
Utf8Entry* findUtf8(const void* characters, int32_t length, int32_t width);
// The text at `index` (null when the index holds none), which addKeptUtf8 adds to the pool of any
// later class as the characters it was made from would be; adding it again to the same pool costs
// a comparison. `parameters` is noted in it (a method descriptor's: the same text is made from as
// many parameters wherever it is made).
const Utf8Entry* keepUtf8(uint16_t index, int32_t parameters = 0);
uint16_t addKeptUtf8(const Utf8Entry* kept);
// Appends a made entry's bytes to the pool buffer and gives it the next index (two slots for Long
// and Double).
void appendConstant(ConstantEntry* entry);

// Writes the modified UTF-8 form of the characters into the scratch buffer from `offset` and
// returns the offset behind the last byte: 1-127 one byte, 0 and 128-2047 two bytes (0 is C0 80),
// the rest three.
int32_t toModifiedUtf8(const void* characters, int32_t length, int32_t width, int32_t offset);

// The pool of the class being generated (classGen.pool).
extern ConstantPool& currentPool;

// What an index holds; a slot of nothing for an index out of range.
inline PoolSlot poolSlot(int32_t index) {
  const ConstantPool& p = currentPool;
  if (index <= 0 || index >= p.slotCapacity || index > p.count) return PoolSlot{nullptr, nullptr};
  return p.slots[index];
}
