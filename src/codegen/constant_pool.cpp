// The constant pool: the compile's texts with each pool's table of its indexes of them, a chained
// hash table of the other constants with move-to-front, entries appended to the pool buffer at
// their first use, and the index table that readers of finished code look entries up in.
#include "codegen/constant_pool.h"

#include <emmintrin.h>

#include <cstring>

#include "codegen/class_gen_state.h"
#include "codegen/descriptors.h"
#include "semantic/class_records.h"
#include "semantic/java_arithmetic.h"
#include "semantic/type_records.h"
#include "support/diagnostics.h"
#include "support/arena.h"
#include "support/global.h"
#include "support/hashing.h"
#include "support/identifiers.h"
#include "semantic/element_names.h"

constexpr uint32_t FIRST_BUCKETS = 64;

static ConstantPool& pool() {
  return classGen.pool;
}

static uint32_t keyHash(uint8_t tag, uint32_t first, uint32_t second) {
  uint32_t h = tag * 0x9E3779B1u ^ first * 0x85EBCA77u ^ (second + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  return h ^ (h >> 15);
}

static uint32_t utf8Hash(const Utf8Entry* e) {
  return e->hash;
}

static uint32_t constantHash(const ConstantEntry* e) {
  return keyHash(e->tag, e->first, e->second);
}

// The number of the last pool begun.
static uint32_t poolNumbers;

// The pool's tables of texts and of two-index entries start with this many slots.
constexpr uint32_t FIRST_POOL_TEXT_SLOTS = 128;
constexpr uint32_t FIRST_PAIR_SLOTS = 128;

static void growPairs(ConstantPool& p);

void initConstantPool() {
  ConstantPool& p = pool();
  std::memset(static_cast<void*>(&p), 0, sizeof p);
  p.number = ++poolNumbers;
  p.texts = arenaNewArray<PoolText>(&global.genArena, FIRST_POOL_TEXT_SLOTS);
  p.textMask = FIRST_POOL_TEXT_SLOTS - 1;
  growArenaBuckets(&global.genArena, &p.constantTable, &p.constantBuckets, FIRST_BUCKETS, &ConstantEntry::next,
                   constantHash);
  growPairs(p);
  newOutputBuffer(&p.buffer);
}

// The texts of the compile, and the names and lasting texts kept as texts: the names by the
// address of their record or text, open addressing with a power of two of slots at most half
// full; the texts by their bytes, chained.
struct KeptNameTable {
  const void** keys;
  Utf8Entry** entries;
  uint32_t mask;
  uint32_t count;
  Utf8Entry** texts;
  uint32_t textBuckets;
  uint32_t textCount;
};

constexpr uint32_t FIRST_TEXT_BUCKETS = 256;

static uint32_t keptSlot(const KeptNameTable* table, const void* key) {
  auto at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull >> 32) & table->mask;
  while (table->keys[at] != nullptr && table->keys[at] != key) at = (at + 1) & table->mask;
  return at;
}

static void growKeptNames(KeptNameTable* table) {
  uint32_t oldSize = table->keys != nullptr ? table->mask + 1 : 0;
  const void** oldKeys = table->keys;
  Utf8Entry** oldEntries = table->entries;
  uint32_t size = oldSize > 0 ? 2 * oldSize : 256;
  table->keys = arenaNewArray<const void*>(&global.mainArena, size);
  table->entries = arenaNewArray<Utf8Entry*>(&global.mainArena, size);
  table->mask = size - 1;
  for (uint32_t i = 0; i < oldSize; i++) {
    if (oldKeys[i] == nullptr) continue;
    uint32_t at = keptSlot(table, oldKeys[i]);
    table->keys[at] = oldKeys[i];
    table->entries[at] = oldEntries[i];
  }
}

// The compile's tables, made at their first use.
static KeptNameTable* compileTexts() {
  KeptNameTable* table = global.keptNames;
  if (table == nullptr) {
    table = global.keptNames = arenaNew<KeptNameTable>(&global.mainArena);
    growKeptNames(table);
    growArenaBuckets(&global.mainArena, &table->texts, &table->textBuckets, FIRST_TEXT_BUCKETS, &Utf8Entry::next,
                     utf8Hash);
  }
  return table;
}

// The text of the modified UTF-8 bytes, found or made (with a copy of the bytes); `hash` is
// hashBytes of the bytes.
static Utf8Entry* findText(const uint8_t* bytes, int32_t length, uint32_t hash) {
  KeptNameTable* table = compileTexts();
  Utf8Entry** bucket = &table->texts[hash & (table->textBuckets - 1)];
  for (Utf8Entry* e = *bucket; e != nullptr; e = e->next)
    if (e->hash == hash && e->length == length && std::memcmp(e->bytes, bytes, length) == 0) return e;
  auto* entry = static_cast<Utf8Entry*>(arenaAllocUncleared(&global.mainArena, sizeof(Utf8Entry) + length));
  std::memcpy(entry + 1, bytes, length);
  *entry = Utf8Entry{*bucket, reinterpret_cast<const uint8_t*>(entry + 1), 0, length, hash, 0, 0, 0};
  *bucket = entry;
  if (++table->textCount > 2 * table->textBuckets)
    growArenaBuckets(&global.mainArena, &table->texts, &table->textBuckets, FIRST_TEXT_BUCKETS, &Utf8Entry::next,
                     utf8Hash);
  return entry;
}

static Utf8Entry* findScratchText(int32_t length) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(global.scratchBuffer);
  return findText(bytes, length, static_cast<uint32_t>(hashBytes(bytes, static_cast<size_t>(length))));
}

Utf8Entry* findUtf8(const void* characters, int32_t length, int32_t width) {
  return findScratchText(toModifiedUtf8(characters, length, width, 0));
}

ConstantEntry* findOrAddConstant(uint8_t tag, uint32_t first, uint32_t second) {
  ConstantPool& p = pool();
  ConstantEntry** bucket = &p.constantTable[keyHash(tag, first, second) & (p.constantBuckets - 1)];
  ConstantEntry* previous = nullptr;
  for (ConstantEntry* e = *bucket; e != nullptr; previous = e, e = e->next) {
    if (e->tag != tag || e->first != first || e->second != second) continue;
    if (previous != nullptr) {
      previous->next = e->next;
      e->next = *bucket;
      *bucket = e;
    }
    return e;
  }
  auto* entry = static_cast<ConstantEntry*>(arenaAllocUncleared(&global.genArena, sizeof(ConstantEntry)));
  *entry = ConstantEntry{*bucket, 0, tag, first, second};
  *bucket = entry;
  if (++p.constantEntries > 2 * p.constantBuckets)
    growArenaBuckets(&global.genArena, &p.constantTable, &p.constantBuckets, FIRST_BUCKETS, &ConstantEntry::next,
                     constantHash);
  return entry;
}

// Room for every slot of an entry at `index` taking `slots`; only slots handed out are written,
// and only those are read.
static void growSlots(ConstantPool& p) {
  // The last index a wide entry may take is one past MAX_POOL_COUNT + 1.
  int32_t capacity = p.slotCapacity == 0 ? 256 : p.slotCapacity * 2;
  if (capacity > MAX_POOL_COUNT + 3) capacity = MAX_POOL_COUNT + 3;
  auto* grown = static_cast<PoolSlot*>(arenaAllocUncleared(&global.genArena, sizeof(PoolSlot) * capacity));
  if (p.slotCapacity > 0) std::memcpy(static_cast<void*>(grown), p.slots, sizeof(PoolSlot) * p.slotCapacity);
  p.slots = grown;
  p.slotCapacity = capacity;
}

// Gives out the next `slots` indexes and records what the first one holds. Indexes past the
// limit are still counted (the class is reported when it is written) but not recorded.
static inline int32_t numberEntry(int32_t slots, const ConstantEntry* constant, const Utf8Entry* utf8) {
  ConstantPool& p = pool();
  int32_t index = p.count + 1;
  p.count += slots;
  if (index > MAX_POOL_COUNT + 1) return index;
  if (index + slots > p.slotCapacity) growSlots(p);
  p.slots[index] = PoolSlot{constant, utf8};
  for (int32_t i = 1; i < slots; i++) p.slots[index + i] = PoolSlot{nullptr, nullptr};
  return index;
}

int32_t toModifiedUtf8(const void* characters, int32_t length, int32_t width, int32_t offset) {
  // A need past INT32_MAX comes out negative, and the grower stops on it as out of memory.
  int32_t needed = 3 * length + offset + 240;
  if (static_cast<uint32_t>(needed) >= static_cast<uint32_t>(global.scratchSize)) growScratchBuffer(needed);
  auto* out = reinterpret_cast<uint8_t*>(global.scratchBuffer);
  int32_t i = 0;
  // The run of characters 1-127 that most strings are goes across as it is.
  if (width == 2) {
    const auto* c = static_cast<const uint16_t*>(characters);
    // Eight characters at a time while each is 1-127, then four.
    const __m128i zero = _mm_setzero_si128();
    const __m128i limit = _mm_set1_epi16(128);
    for (; i + 8 <= length; i += 8) {
      __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
      __m128i plain = _mm_and_si128(_mm_cmpgt_epi16(units, zero), _mm_cmplt_epi16(units, limit));
      if (_mm_movemask_epi8(plain) != 0xFFFF) break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + offset), _mm_packus_epi16(units, units));
      offset += 8;
    }
    // Four at a time: no unit has a bit above the low seven, and none is zero.
    for (; i + 4 <= length; i += 4) {
      uint64_t units;
      std::memcpy(&units, c + i, 8);
      uint64_t zero = (units - 0x0001000100010001ull) & ~units & 0x8000800080008000ull;
      if ((units & 0xFF80FF80FF80FF80ull) != 0 || zero != 0) break;
      out[offset] = static_cast<uint8_t>(units);
      out[offset + 1] = static_cast<uint8_t>(units >> 16);
      out[offset + 2] = static_cast<uint8_t>(units >> 32);
      out[offset + 3] = static_cast<uint8_t>(units >> 48);
      offset += 4;
    }
    while (i < length && c[i] - 1u < 127u) out[offset++] = static_cast<uint8_t>(c[i++]);
  } else {
    const auto* c = static_cast<const uint8_t*>(characters);
    while (i < length && c[i] - 1u < 127u) out[offset++] = c[i++];
  }
  for (; i < length; i++) {
    uint32_t c = width == 2 ? static_cast<const uint16_t*>(characters)[i] : static_cast<const uint8_t*>(characters)[i];
    if (c >= 1 && c <= 127) {
      out[offset++] = static_cast<uint8_t>(c);
    } else if (c <= 2047) {
      out[offset++] = static_cast<uint8_t>(0xC0 | ((c >> 6) & 0x1F));
      out[offset++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      out[offset++] = static_cast<uint8_t>(0xE0 | (c >> 12));
      out[offset++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[offset++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  return offset;
}

// The longest prefix of the modified UTF-8 that fits one entry and ends at a character boundary.
static int32_t cutToUtf8Limit(const uint8_t* bytes, int32_t length) {
  if (length <= MAX_UTF8_BYTES) return length;
  int32_t cut = MAX_UTF8_BYTES;
  while (cut > 0 && (bytes[cut] & 0xC0) == 0x80) cut--;
  return cut;
}

// The pool's slot of the text, or the free slot where it would go.
static PoolText* poolTextSlot(const ConstantPool& p, const Utf8Entry* text) {
  auto at = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text) * 0x9E3779B97F4A7C15ull >> 32) & p.textMask;
  while (p.texts[at].text != nullptr && p.texts[at].text != text) at = (at + 1) & p.textMask;
  return &p.texts[at];
}

static void growPoolTexts(ConstantPool& p) {
  const PoolText* old = p.texts;
  uint32_t oldSize = p.textMask + 1;
  p.texts = arenaNewArray<PoolText>(&global.genArena, 2 * static_cast<size_t>(oldSize));
  p.textMask = 2 * oldSize - 1;
  for (uint32_t i = 0; i < oldSize; i++)
    if (old[i].text != nullptr) *poolTextSlot(p, old[i].text) = old[i];
}

// Appends the text's bytes to the pool and numbers it.
static int32_t appendText(const Utf8Entry* text) {
  OutputBuffer* buffer = &pool().buffer;
  int32_t written = cutToUtf8Limit(utf8EntryBytes(text), text->length);
  if (buffer->free >= 3 + written) {
    uint8_t* at = buffer->current->bytes + (OUTPUT_CHUNK_PAYLOAD - buffer->free);
    at[0] = CONSTANT_UTF8;
    storeU2(static_cast<uint32_t>(written), at + 1);
    std::memcpy(at + 3, utf8EntryBytes(text), written);
    buffer->free -= 3 + written;
  } else {
    putByte(CONSTANT_UTF8, buffer);
    putShort(static_cast<uint32_t>(written), buffer);
    putBytes(utf8EntryBytes(text), written, buffer);
  }
  if (written != text->length && classGen.cls != nullptr)
    errorInFile(classGen.cls->sourceFile, 0, 0, "exceeded.max.string", classToString(classGen.cls));
  return numberEntry(1, nullptr, text);
}

// The text's index in the pool, its bytes appended at its first use there. The note in the text
// answers while this pool is the last one it was added to; else the pool's own table does.
static uint16_t utf8Index(Utf8Entry* text) {
  ConstantPool& p = pool();
  if (text->pool == p.number) return static_cast<uint16_t>(text->index);
  PoolText* slot = poolTextSlot(p, text);
  if (slot->text == nullptr) {
    int32_t index = appendText(text);
    *slot = PoolText{text, index};
    if (2 * ++p.textCount > p.textMask + 1) growPoolTexts(p);
    text->index = index;
  } else {
    text->index = slot->index;
  }
  text->pool = p.number;
  return static_cast<uint16_t>(text->index);
}

uint16_t addUtf8Chars(const void* characters, int32_t length, int32_t width) {
  return utf8Index(findUtf8(characters, length, width));
}

const Utf8Entry* keepUtf8(uint16_t index, int32_t parameters) {
  // The text itself: the same bytes make the same parameters.
  auto* text = const_cast<Utf8Entry*>(poolSlot(index).utf8);
  if (text == nullptr) return nullptr;
  text->parameters = parameters;
  return text;
}

uint16_t addKeptUtf8(const Utf8Entry* kept) {
  // Texts are made mutable by findText; only their notes change.
  return utf8Index(const_cast<Utf8Entry*>(kept));
}

// The kept text of the key, made at its first use from the modified UTF-8 that `convert` puts in
// the scratch buffer (returning its length).
template <class Convert>
static const Utf8Entry* keptUtf8(const void* key, Convert convert) {
  KeptNameTable* table = compileTexts();
  uint32_t at = keptSlot(table, key);
  if (table->keys[at] != nullptr) return table->entries[at];
  Utf8Entry* kept = findScratchText(convert());
  table->keys[at] = key;
  table->entries[at] = kept;
  if (2 * ++table->count > table->mask + 1) growKeptNames(table);
  return kept;
}

uint16_t addUtf8(const char* text) {
  return addUtf8Chars(text, static_cast<int32_t>(std::strlen(text)), 1);
}

uint16_t addIdentifierUtf8(const Identifier* identifier) {
  return addKeptUtf8(keptUtf8(identifier, [identifier] {
    return toModifiedUtf8(identifierChars(identifier), identifier->length, 2, 0);
  }));
}

uint16_t addLastingUtf8(const char* text) {
  return addKeptUtf8(keptUtf8(text, [text] {
    return toModifiedUtf8(text, static_cast<int32_t>(std::strlen(text)), 1, 0);
  }));
}

// Puts a made entry's tag and operands (`count` bytes in all, at most nine) and numbers it.
static inline void putConstant(ConstantEntry* entry, const uint8_t (&bytes)[9], int32_t count) {
  putFew(bytes, count, &pool().buffer);
  entry->index = numberEntry(count == 9 ? 2 : 1, entry, nullptr);
}

void appendConstant(ConstantEntry* entry) {
  // The tag and at most eight bytes, made here and put in one piece.
  uint8_t bytes[9] = {};
  int32_t count;
  bytes[0] = entry->tag;
  switch (entry->tag) {
    case CONSTANT_INTEGER:
    case CONSTANT_FLOAT:
      storeU4(entry->first, bytes + 1);
      count = 5;
      break;
    case CONSTANT_LONG:
      storeU4(entry->first, bytes + 1);
      storeU4(entry->second, bytes + 5);
      count = 9;
      break;
    case CONSTANT_DOUBLE:
      storeU4(entry->second, bytes + 1);
      storeU4(entry->first, bytes + 5);
      count = 9;
      break;
    case CONSTANT_CLASS:
    case CONSTANT_STRING:
      storeU2(entry->first, bytes + 1);
      count = 3;
      break;
    default:  // the references and NameAndType: two indexes
      storeU2(entry->first, bytes + 1);
      storeU2(entry->second, bytes + 3);
      count = 5;
      break;
  }
  putConstant(entry, bytes, count);
}

static uint16_t constantIndex(uint8_t tag, uint32_t first, uint32_t second) {
  ConstantEntry* entry = findOrAddConstant(tag, first, second);
  if (entry->index == 0) appendConstant(entry);
  return static_cast<uint16_t>(entry->index);
}

// The pool's slot of a two-index entry's key, or the free slot where it would go.
static PoolPair* pairSlot(const ConstantPool& p, uint64_t key) {
  auto at = static_cast<uint32_t>(key * 0x9E3779B97F4A7C15ull >> 32) & p.pairMask;
  while (p.pairs[at].key != 0 && p.pairs[at].key != key) at = (at + 1) & p.pairMask;
  return &p.pairs[at];
}

static void growPairs(ConstantPool& p) {
  const PoolPair* old = p.pairs;
  uint32_t oldSize = old != nullptr ? p.pairMask + 1 : 0;
  uint32_t size = oldSize > 0 ? 2 * oldSize : FIRST_PAIR_SLOTS;
  p.pairs = arenaNewArray<PoolPair>(&global.genArena, size);
  p.pairMask = size - 1;
  for (uint32_t i = 0; i < oldSize; i++)
    if (old[i].key != 0) *pairSlot(p, old[i].key) = old[i];
}

// The same for the entries of two indexes (the references and NameAndType), the commonest: found
// through a table of their own, keyed by the tag and both indexes in one word.
static uint16_t indexPairConstant(uint8_t tag, uint16_t first, uint16_t second) {
  ConstantPool& p = pool();
  uint64_t key = static_cast<uint64_t>(tag) << 32 | static_cast<uint32_t>(first) << 16 | second;
  PoolPair* slot = pairSlot(p, key);
  if (slot->key != 0) return static_cast<uint16_t>(slot->entry->index);
  auto* entry = static_cast<ConstantEntry*>(arenaAllocUncleared(&global.genArena, sizeof(ConstantEntry)));
  *entry = ConstantEntry{nullptr, 0, tag, first, second};
  *slot = PoolPair{key, entry};
  // The tag and both indexes, big-endian, straight into the chunk while it has room.
  OutputBuffer* buffer = &p.buffer;
  if (buffer->free >= 5) {
    uint8_t* at = buffer->current->bytes + (OUTPUT_CHUNK_PAYLOAD - buffer->free);
    at[0] = tag;
    storeU4(static_cast<uint32_t>(first) << 16 | second, at + 1);
    buffer->free -= 5;
    entry->index = numberEntry(1, entry, nullptr);
  } else {
    uint8_t bytes[9] = {tag};
    storeU2(first, bytes + 1);
    storeU2(second, bytes + 3);
    putConstant(entry, bytes, 5);
  }
  if (2 * ++p.pairCount > p.pairMask + 1) growPairs(p);
  return static_cast<uint16_t>(entry->index);
}

uint16_t addInteger(int32_t value) {
  return constantIndex(CONSTANT_INTEGER, static_cast<uint32_t>(value), 0);
}

uint16_t addFloat(double value) {
  float narrowed;
  storeDoubleAsFloat(value, &narrowed);
  uint32_t bits;
  std::memcpy(&bits, &narrowed, sizeof bits);
  return constantIndex(CONSTANT_FLOAT, bits, 0);
}

uint16_t addLong(int64_t value) {
  auto bits = static_cast<uint64_t>(value);
  return constantIndex(CONSTANT_LONG, static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits));
}

uint16_t addDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return constantIndex(CONSTANT_DOUBLE, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

uint16_t addString(uint16_t utf8Index) {
  return constantIndex(CONSTANT_STRING, utf8Index, 0);
}

// A class's entry, and a member's reference, is noted in its record with the number of the pool
// that holds it, so that its next use in that pool is a load. With dependency lines every use is
// made again, as each notes its classes.
uint16_t addClass(ClassDef* cls) {
  if (cls == nullptr) return 0;
  const ConstantPool& p = pool();
  if (cls->classPool == p.number && !global.dependencyOutput) return cls->classIndex;
  uint16_t index = constantIndex(CONSTANT_CLASS, internalClassName(cls), 0);
  cls->classIndex = index;
  cls->classPool = p.number;
  return index;
}

uint16_t addArrayClass(const Type* type) {
  if (type == nullptr) return 0;
  return constantIndex(CONSTANT_CLASS, fieldDescriptor(type), 0);
}

uint16_t addNameAndTypeIndexes(uint16_t nameIndex, uint16_t descriptorIndex) {
  return indexPairConstant(CONSTANT_NAME_AND_TYPE, nameIndex, descriptorIndex);
}

uint16_t addNameAndType(const Member* member, bool field) {
  uint16_t name = member->name != nullptr ? addIdentifierUtf8(member->name) : addLastingUtf8("<init>");
  uint16_t descriptor = field ? variableDescriptor(member) : methodDescriptor(member);
  return addNameAndTypeIndexes(name, descriptor);
}

uint16_t addMemberRefIndexes(uint8_t tag, uint16_t classIndex, uint16_t nameAndTypeIndex) {
  return indexPairConstant(tag, classIndex, nameAndTypeIndex);
}

// A member's reference is noted when its descriptor can no longer change: fields and methods
// always, constructors of classes read from class files (one from source may still take
// parameters for captured values). One named through another class than the declaring one (rare)
// is made each time, since the member alone is no key for it.
static uint16_t memberRef(uint8_t tag, const Member* member, bool field, ClassDef* through) {
  const ConstantPool& p = pool();
  if (member->refPool == p.number && member->refTag == tag && through == nullptr && !global.dependencyOutput)
    return member->refIndex;
  uint16_t owner = addClass(through != nullptr ? through : member->owner);
  uint16_t index = addMemberRefIndexes(tag, owner, addNameAndType(member, field));
  bool settled = member->kind != MK_CONSTRUCTOR || (member->owner != nullptr && member->owner->sourceFile == nullptr);
  if (settled && through == nullptr) {
    // Only the note changes in the record.
    auto* note = const_cast<Member*>(member);
    note->refTag = tag;
    note->refIndex = index;
    note->refPool = p.number;
  }
  return index;
}

uint16_t addFieldRef(const Member* field, ClassDef* through) {
  return memberRef(CONSTANT_FIELD, field, true, through);
}

uint16_t addMethodRef(const Member* method, ClassDef* through) {
  return memberRef(CONSTANT_METHOD, method, false, through);
}

uint16_t addInterfaceMethodRef(const Member* method, ClassDef* through) {
  return memberRef(CONSTANT_INTERFACE_METHOD, method, false, through);
}
