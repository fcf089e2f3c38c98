// Reading class files. Every read checks first that the bytes are there and leaves through the
// reader's escape when they are not; every constant-pool index is checked against the table, so a
// malformed file gives a code, never a read outside the buffer. A read takes only the class's own
// records; the classes they name are resolved afterwards from a queue, so reads never nest. The
// members are checked, and their classes named, when the class is read; their records are made
// from the same bytes once something asks for them, which most classes a compile reads never are.
#include "semantic/class_reader.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "semantic/class_lookup.h"
#include "semantic/class_names.h"
#include "semantic/class_records.h"
#include "semantic/class_table.h"
#include "semantic/element_names.h"
#include "semantic/java_arithmetic.h"
#include "semantic/type_records.h"
#include "support/arena.h"
#include "support/class_file_format.h"
#include "support/diagnostics.h"
#include "support/frame_stack.h"
#include "support/global.h"
#include "support/hashing.h"
#include "support/identifiers.h"
#include "syntax/scanner.h"

// What a read keeps of a class's members until they are first asked for: the class file, where
// its members begin, and the references the read made for them, in the order made.
struct PendingMembers {
  const uint8_t* bytes;
  int32_t length;
  int32_t membersOffset;  // of the field count
  // The class types of descriptor slots and the references of throws clauses.
  void** references;
  int32_t referenceCount;
  bool firstParameterSynthetic;  // an InnerClasses entry makes the class an inner member class
};

namespace {

struct ReadPastEnd {};

struct Failure {
  int32_t code;
};

struct InternalName;
struct ParsedDescriptor;

// A constant-pool entry as the read knows it: where its tag lies, and what later steps of the same
// read made of it, so a name or descriptor that several members use is interned or found once.
struct PoolSlot {
  const uint8_t* entry;           // its tag; null for none
  Identifier* name;               // a Utf8 entry interned as a name
  ParsedDescriptor* descriptor;   // a Utf8 entry read as a method descriptor and kept
  InternalName* internal;         // a Class entry's internal name
};

// A mention of the class read in its own descriptors after its first: how many references the
// queue and the read's record held before it.
struct SelfMention {
  uint32_t queued;
  uint32_t recorded;
};

struct Reader {
  const uint8_t* cursor;
  const uint8_t* start;
  const uint8_t* end;
  int32_t length;
  std::vector<PoolSlot>* poolStore;  // where the slots lie
  PoolSlot* pool;                    // poolCount slots
  int32_t poolCount;
  int32_t line;
  int32_t column;
  Member** memberTail;  // where the next member of the class read goes
  ClassDef* cls;        // the class read
  bool bytesKept;       // the bytes stay where they are for the whole compile
  // Reading the class: the class types and throws references made for the members, in order.
  std::vector<void*>* recorded;
  PendingMembers* pending;  // made when the members begin
  // Building the members later: the references recorded, taken in the same order.
  bool building;
  void* const* replay;
  int32_t replayCount;
  int32_t replayed;
  // The class read as its descriptors name it, and the type of its first mention there.
  InternalName* selfName;
  Type* selfType;
  std::vector<SelfMention>* selfMentions;
};

Reader* reader;

// Numbers the reads, from 1; a read nested in another (a session's) renumbers the outer one when
// it ends, so each number stands for a stretch of one read.
uint32_t readNumber;

// The pool slots of every read but one nested in another, kept from class to class; and the
// references it records.
std::vector<PoolSlot> sharedPool;
std::vector<void*> sharedRecorded;
std::vector<SelfMention> sharedSelfMentions;

// A class reference read from a file, resolved once the file is read. An InnerClasses entry that
// names the class read as a member of another class also links the class to that outer class.
struct QueuedReference {
  ClassRef* ref;
  int32_t line;  // of the source reference that caused the read
  int32_t column;
  ClassDef* memberClass;
  Identifier* memberName;
  uint16_t memberFlags;
  InternalName* internal;  // the name the reference was read from, or null
};

// The references of the reads of one session: the outermost read resolves them, and the reads
// that this starts only add theirs, so a chain of classes costs a queue entry per class, not
// stack. Classes read take part in the cycle search when the queue is empty.
struct ReadQueue {
  std::vector<QueuedReference> references;
  std::vector<ClassDef*> classesRead;
  bool resolving = false;
};

ReadQueue* queue;
// The room of the last session's queue, kept for the next.
ReadQueue spareQueue;

constexpr int32_t MAX_ARRAY_DIMENSIONS = 255;

void need(int64_t n) {
  if (n < 0 || reader->end - reader->cursor < n) throw ReadPastEnd{};
}

uint32_t readU2() {
  need(2);
  uint32_t v = static_cast<uint32_t>(reader->cursor[0]) << 8 | reader->cursor[1];
  reader->cursor += 2;
  return v;
}

uint32_t readU4() {
  need(4);
  const uint8_t* p = reader->cursor;
  uint32_t v = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
  reader->cursor += 4;
  return v;
}

void skipBytes(int64_t n) {
  need(n);
  reader->cursor += n;
}

// The entry of pool index i when it has the tag, else null; the bytes after the tag are known to be
// inside the buffer, since the pool was walked with bounds checks.
[[gnu::always_inline]] inline const uint8_t* poolEntry(uint32_t index, uint8_t tag) {
  if (index >= static_cast<uint32_t>(reader->poolCount)) return nullptr;
  const uint8_t* entry = reader->pool[index].entry;
  return entry != nullptr && *entry == tag ? entry : nullptr;
}

uint32_t be16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

uint32_t be32(const uint8_t* p) {
  return be16(p) << 16 | be16(p + 2);
}

[[gnu::always_inline]] inline bool utf8Entry(uint32_t index, const uint8_t** bytes, int32_t* length) {
  const uint8_t* entry = poolEntry(index, CONSTANT_UTF8);
  if (entry == nullptr) return false;
  *length = static_cast<int32_t>(be16(entry + 1));
  *bytes = entry + 3;
  return true;
}

// Eight bytes at a time, the last eight overlapping those before; a shorter run by two overlapping
// words of four, or its bytes.
bool allAscii(const uint8_t* bytes, int32_t length) {
  if (length >= 8) {
    uint64_t high = 0;
    uint64_t word;
    for (int32_t i = 0; i + 8 < length; i += 8) {
      std::memcpy(&word, bytes + i, 8);
      high |= word;
    }
    std::memcpy(&word, bytes + length - 8, 8);
    return ((high | word) & 0x8080808080808080ull) == 0;
  }
  if (length >= 4) {
    uint32_t first;
    uint32_t last;
    std::memcpy(&first, bytes, 4);
    std::memcpy(&last, bytes + length - 4, 4);
    return ((first | last) & 0x80808080u) == 0;
  }
  uint32_t high = 0;
  for (int32_t i = 0; i < length; i++) high |= bytes[i];
  return high < 0x80;
}

// Whether two runs of `length` bytes are the same: eight bytes at a time, the last eight
// overlapping those before; a shorter run by two overlapping words of four, or its bytes. The
// names and descriptors a read compares are some dozen bytes, for which a call costs more.
inline bool sameBytes(const void* a, const void* b, int32_t length) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  if (length >= 8) {
    uint64_t p;
    uint64_t q;
    for (int32_t i = 0; i + 8 < length; i += 8) {
      std::memcpy(&p, x + i, 8);
      std::memcpy(&q, y + i, 8);
      if (p != q) return false;
    }
    std::memcpy(&p, x + length - 8, 8);
    std::memcpy(&q, y + length - 8, 8);
    return p == q;
  }
  if (length >= 4) {
    uint32_t p0, q0, p1, q1;
    std::memcpy(&p0, x, 4);
    std::memcpy(&q0, y, 4);
    std::memcpy(&p1, x + length - 4, 4);
    std::memcpy(&q1, y + length - 4, 4);
    return p0 == q0 && p1 == q1;
  }
  for (int32_t i = 0; i < length; i++)
    if (x[i] != y[i]) return false;
  return true;
}

// Nearly every name of a class file is ASCII, which is interned where it stands in the pool.
Identifier* internUtf8(const uint8_t* bytes, int32_t length) {
  if (allAscii(bytes, length)) return lookupAsciiName(reinterpret_cast<const char*>(bytes), length, T_IDENTIFIER);
  resetNameBuffer();
  appendNameUtf8(reinterpret_cast<const char*>(bytes), length);
  return lookupName(global.nameBuffer, global.nameLength, T_IDENTIFIER);
}

// Internal names already read, with the package and simple name each stands for: the classes of
// a library name the same few hundred classes in thousands of descriptors, and each is split and
// interned once. In the main arena, so resetClassReader forgets it with the class table.
struct InternalName {
  InternalName* next;
  Package* package;
  Identifier* name;
  // A class type of the name, once a read found it naming a class read whole before: its
  // reference is resolved for good, so every later descriptor or throws clause that names the
  // class takes it, as a fresh reference would resolve at once and say nothing.
  Type* settledType;
  // The class of the name once one was found read whole from a class file: such a class keeps its
  // place in the class table, so a later lookup of the name would find it again.
  ClassDef* known;
  // What the class table held under the name when the read numbered `lookedUpIn` looked: no class
  // enters or leaves the table while a class file is read.
  ClassDef* lookedUp;
  uint32_t lookedUpIn;
  int32_t length;
  // `length` bytes of the name follow.
};

struct InternalNameTable {
  InternalName** buckets;
  uint32_t size;  // a power of two; 0 before the first name
  uint32_t count;
};

InternalNameTable internalNames;

InternalName** internalNameBucket(const uint8_t* bytes, int32_t length) {
  return &internalNames.buckets[hashBytes(bytes, length) & (internalNames.size - 1)];
}

void growInternalNames() {
  growArenaBuckets(&global.mainArena, &internalNames.buckets, &internalNames.size, 1024u, &InternalName::next,
                   [](const InternalName* entry) {
                     return hashBytes(reinterpret_cast<const uint8_t*>(entry + 1), entry->length);
                   });
}

// The name of a Utf8 entry, interned once in a read.
Identifier* poolName(uint32_t index, const uint8_t* bytes, int32_t length) {
  PoolSlot& slot = reader->pool[index];
  if (slot.name == nullptr) slot.name = internUtf8(bytes, length);
  return slot.name;
}

Identifier* cpMemberName(uint32_t index) {
  const uint8_t* bytes;
  int32_t length;
  return utf8Entry(index, &bytes, &length) ? poolName(index, bytes, length) : nullptr;
}

Identifier* cpNonEmptyName(uint32_t index) {
  if (index == 0) return nullptr;
  Identifier* name = cpMemberName(index);
  return name != nullptr && name->length > 0 ? name : nullptr;
}

// Whether the Utf8 entry holds the attribute name `text`.
template <size_t N>
bool cpUtf8Equals(uint32_t index, const char (&text)[N]) {
  const uint8_t* bytes;
  int32_t length;
  return utf8Entry(index, &bytes, &length) && length == static_cast<int32_t>(N - 1) &&
         std::memcmp(bytes, text, N - 1) == 0;
}

// The package prefixes of internal names already read (java/lang), each with its package: a new
// class name of a package seen before interns its simple name only. In the main arena, as the
// internal names are.
struct PackagePrefix {
  PackagePrefix* next;
  Package* package;
  uint32_t hash;
  int32_t length;
  // `length` bytes of the prefix follow.
};

struct PackagePrefixTable {
  PackagePrefix** buckets;
  uint32_t size;  // a power of two; 0 before the first prefix
  uint32_t count;
};

PackagePrefixTable packagePrefixes;

// The package of a prefix, every segment of it a package within the one before; empty segments
// are passed over.
Package* packageOfPrefix(const uint8_t* bytes, int32_t length) {
  if (length == 0) return &rootPackage;
  auto hash = static_cast<uint32_t>(hashBytes(bytes, length));
  if (packagePrefixes.size > 0) {
    for (PackagePrefix* entry = packagePrefixes.buckets[hash & (packagePrefixes.size - 1)]; entry != nullptr;
         entry = entry->next)
      if (entry->hash == hash && entry->length == length && sameBytes(entry + 1, bytes, length))
        return entry->package;
  }
  Package* package = &rootPackage;
  int32_t segment = 0;
  for (int32_t i = 0; i <= length; i++) {
    if (i < length && bytes[i] != '/') continue;
    if (i > segment) package = getPackage(package, internUtf8(bytes + segment, i - segment));
    segment = i + 1;
  }
  if (packagePrefixes.count >= packagePrefixes.size)
    growArenaBuckets(&global.mainArena, &packagePrefixes.buckets, &packagePrefixes.size, 256u, &PackagePrefix::next,
                     [](const PackagePrefix* entry) { return entry->hash; });
  // Every byte is written below.
  auto* entry = static_cast<PackagePrefix*>(arenaAllocUncleared(&global.mainArena, sizeof(PackagePrefix) + length));
  PackagePrefix** bucket = &packagePrefixes.buckets[hash & (packagePrefixes.size - 1)];
  *entry = PackagePrefix{*bucket, package, hash, length};
  std::memcpy(entry + 1, bytes, length);
  *bucket = entry;
  packagePrefixes.count++;
  return package;
}

// The slot of a run of bytes in a cache before a table: from its length and its first and last
// eight bytes, without a pass over the rest. What the slot holds is still compared whole, and a
// run whose slot holds another is looked up in the table: the cache answers the names that a
// library repeats in thousands of descriptors for the price of a comparison.
constexpr int32_t RECENT_BITS = 10;

uint32_t recentSlot(const uint8_t* bytes, int32_t length) {
  uint64_t key;
  if (length >= 8) {
    uint64_t first;
    uint64_t last;
    std::memcpy(&first, bytes, 8);
    std::memcpy(&last, bytes + length - 8, 8);
    key = first ^ (last * 0x9E3779B97F4A7C15ull);
  } else if (length >= 4) {
    uint32_t first;
    uint32_t last;
    std::memcpy(&first, bytes, 4);
    std::memcpy(&last, bytes + length - 4, 4);
    key = static_cast<uint64_t>(first) << 32 | last;
  } else {
    key = length > 0 ? static_cast<uint64_t>(bytes[0]) << 16 | static_cast<uint64_t>(bytes[length / 2]) << 8 | bytes[length - 1] : 0;
  }
  key = (key ^ static_cast<uint64_t>(length)) * 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>(key >> (64 - RECENT_BITS));
}

// The internal names last found, by recentSlot; forgotten with the table.
InternalName* recentInternalNames[1 << RECENT_BITS];

// An internal name (java/lang/String) split and interned: every segment before the last a package.
InternalName* internalName(const uint8_t* bytes, int32_t length) {
  InternalName** recent = &recentInternalNames[recentSlot(bytes, length)];
  if (InternalName* entry = *recent; entry != nullptr && entry->length == length && sameBytes(entry + 1, bytes, length))
    return entry;
  if (internalNames.size > 0) {
    for (InternalName* entry = *internalNameBucket(bytes, length); entry != nullptr; entry = entry->next)
      if (entry->length == length && sameBytes(entry + 1, bytes, length)) return *recent = entry;
  }
  const auto* slash = static_cast<const uint8_t*>(length > 0 ? memrchr(bytes, '/', length) : nullptr);
  Package* package = slash != nullptr ? packageOfPrefix(bytes, static_cast<int32_t>(slash - bytes)) : &rootPackage;
  int32_t segment = slash != nullptr ? static_cast<int32_t>(slash - bytes) + 1 : 0;
  Identifier* name = internUtf8(bytes + segment, length - segment);
  if (internalNames.count >= internalNames.size) growInternalNames();
  // Every byte is written below.
  auto* entry = static_cast<InternalName*>(arenaAllocUncleared(&global.mainArena, sizeof(InternalName) + length));
  InternalName** bucket = internalNameBucket(bytes, length);
  *entry = InternalName{*bucket, package, name, nullptr, nullptr, nullptr, 0, length};
  std::memcpy(entry + 1, bytes, length);
  *bucket = entry;
  internalNames.count++;
  return *recent = entry;
}

// A Class entry as a fresh reference.
ClassRef* cpClassEntry(uint32_t index) {
  const uint8_t* entry = poolEntry(index, CONSTANT_CLASS);
  if (entry == nullptr) return nullptr;
  PoolSlot& slot = reader->pool[index];
  if (slot.internal == nullptr) {
    const uint8_t* bytes;
    int32_t length;
    if (!utf8Entry(be16(entry + 1), &bytes, &length)) return nullptr;
    slot.internal = internalName(bytes, length);
  }
  return newClassRef(slot.internal->package, slot.internal->name, nullptr, 0, nullptr, 0, 0);
}

ClassRef* cpNamedClassEntry(uint32_t index) {
  ClassRef* ref = cpClassEntry(index);
  return ref != nullptr && ref->name->length > 0 ? ref : nullptr;
}

StringValue* cpStringConstant(uint32_t index) {
  const uint8_t* entry = poolEntry(index, CONSTANT_STRING);
  if (entry == nullptr) return nullptr;
  const uint8_t* bytes;
  int32_t length;
  if (!utf8Entry(be16(entry + 1), &bytes, &length)) return nullptr;
  resetNameBuffer();
  appendNameUtf8(reinterpret_cast<const char*>(bytes), length);
  return newStringValue(&global.mainArena, global.nameBuffer, global.nameLength);
}

void queueReference(ClassRef* ref, InternalName* internal, ClassDef* memberClass = nullptr,
                    Identifier* memberName = nullptr, uint16_t memberFlags = 0) {
  queue->references.push_back({ref, reader->line, reader->column, memberClass, memberName, memberFlags, internal});
}

// A class that the queue would resolve without a word: one read from a class file before this
// read, and read whole.
bool isSettledClass(const ClassDef* known) {
  return known != nullptr && known != reader->cls && known->sourceFile == nullptr &&
         (known->kind == CLASS_KIND_CLASS || known->kind == CLASS_KIND_INTERFACE);
}

// The class table keeps a settled class where it is, and no read still to come can make it an
// error class, so a reference to one takes it now and stays out of the queue; the name remembers
// it. Any other is queued.
void queueUnlessKnown(ClassRef* ref, InternalName* internal) {
  if (isSettledClass(internal->known)) {
    ref->resolved = internal->known;
    return;
  }
  if (internal->lookedUpIn != readNumber) {
    internal->lookedUp = findClassInPackage(ref->package, ref->name, 0, 0);
    internal->lookedUpIn = readNumber;
  }
  ClassDef* known = internal->lookedUp;
  if (isSettledClass(known)) {
    ref->resolved = internal->known = known;
    return;
  }
  queueReference(ref, internal);
}

// A fresh reference to the class of an internal name, queued as any other, as a class type; it
// settles the name when it resolves at once. A queued reference to the class read itself, as the
// class table holds it, makes the type of its later mentions (selfMention).
[[gnu::noinline]] Type* freshClassType(InternalName* entry) {
  ClassRef* ref = newClassRef(entry->package, entry->name, nullptr, 0, nullptr, 0, 0);
  ref->line = reader->line;
  ref->column = reader->column;
  queueUnlessKnown(ref, entry);
  Type* type = newClassType(ref, ref->name, 0, 0);
  if (ref->resolved != nullptr) {
    entry->settledType = type;
  } else if (entry->lookedUp == reader->cls && entry->lookedUpIn == readNumber && reader->selfName == nullptr) {
    reader->selfName = entry;
    reader->selfType = type;
  }
  return type;
}

// A later mention of the class read in its own descriptors (half of all mentions in a library)
// takes the type of its first: the queue resolves that to the class read, as it would resolve a
// reference of the mention's own, without a word. Where that reference would have stood in the
// queue and among the references recorded is kept, for a read that fails (giveSelfMentionsTypes).
[[gnu::noinline]] Type* selfMention() {
  reader->selfMentions->push_back(
      {static_cast<uint32_t>(queue->references.size()), static_cast<uint32_t>(reader->recorded->size())});
  return reader->selfType;
}

// The class type an internal name stands for in a descriptor: the name's settled type when it has
// one, else a fresh one. Inline: most class types of a library's methods are settled.
[[gnu::always_inline]] inline Type* classTypeOf(InternalName* entry) {
  if (entry->settledType != nullptr && isSettledClass(entry->settledType->classRef->resolved))
    return entry->settledType;
  if (entry == reader->selfName) return selfMention();
  return freshClassType(entry);
}

// A read that failed leaves no class to resolve the mentions of the class to: each is given its
// own reference, queued where it would have been, as each reports that the class is not found.
void giveSelfMentionsTypes() {
  const std::vector<SelfMention>& mentions = *reader->selfMentions;
  if (mentions.empty()) return;
  std::vector<QueuedReference>& references = queue->references;
  uint32_t first = mentions.front().queued;
  std::vector<QueuedReference> later(references.begin() + first, references.end());
  references.resize(first);
  uint32_t taken = first;
  for (const SelfMention& mention : mentions) {
    while (taken < mention.queued) references.push_back(later[taken++ - first]);
    (*reader->recorded)[mention.recorded] = freshClassType(reader->selfName);
  }
  while (taken - first < later.size()) references.push_back(later[taken++ - first]);
}

// One field type of a descriptor, as written: its class's internal name or its primitive type, and
// its array dimensions.
struct DescriptorSlot {
  InternalName* name;
  Type* primitive;
  int32_t dimensions;
};

// Reads one field type; `bytes` and `*length` advance past it. False on a malformed one.
bool parseDescriptorSlot(const uint8_t** bytes, int32_t* length, DescriptorSlot* slot) {
  int32_t dimensions = 0;
  while (*length > 0 && **bytes == '[') {
    if (++dimensions > MAX_ARRAY_DIMENSIONS) return false;
    (*bytes)++;
    (*length)--;
  }
  if (*length < 1) return false;
  char c = static_cast<char>(**bytes);
  (*bytes)++;
  (*length)--;
  *slot = DescriptorSlot{nullptr, nullptr, dimensions};
  if (c == 'L') {
    const uint8_t* semicolon = static_cast<const uint8_t*>(std::memchr(*bytes, ';', *length));
    if (semicolon == nullptr) return false;
    int32_t nameLength = static_cast<int32_t>(semicolon - *bytes);
    slot->name = internalName(*bytes, nameLength);
    *bytes += nameLength + 1;
    *length -= nameLength + 1;
    return true;
  }
  slot->primitive = descriptorLetterType(c);
  return slot->primitive != nullptr;
}

int32_t slotKind(const DescriptorSlot& slot) {
  if (slot.dimensions > 0) return TK_ARRAY;
  return slot.name != nullptr ? TK_CLASS : slot.primitive->kind;
}

[[gnu::always_inline]] inline void recordReference(void* reference) {
  reader->recorded->push_back(reference);
}

void* takeReference() {
  // The bytes are those the read took, so they ask for no more references than it recorded.
  if (reader->replayed >= reader->replayCount) throw ReadPastEnd{};
  return reader->replay[reader->replayed++];
}

Type* buildSlotType(const DescriptorSlot& slot) {
  Type* type = slot.name != nullptr ? static_cast<Type*>(takeReference()) : slot.primitive;
  if (slot.dimensions == 0) return type;
  // An array of void was reported when the class was read.
  if (type == &voidType) type = &errorType;
  for (int32_t i = 0; i < slot.dimensions; i++) type = newArrayType(type);
  return type;
}

// Reading the class, the class a slot names is made a type (queued unless known) and recorded, and
// an array of void is reported, as when its type is made; null. Building, the slot's type. Inline
// in every loop over slots: most slots are primitives or settled classes.
[[gnu::always_inline]] inline Type* readSlotType(const DescriptorSlot& slot) {
  if (reader->building) return buildSlotType(slot);
  if (slot.name != nullptr)
    recordReference(classTypeOf(slot.name));
  else if (slot.dimensions > 0 && slot.primitive == &voidType)
    newArrayType(&voidType);
  return nullptr;
}

// Method descriptors already read, as their field types stand written: a library's classes use the
// same few thousand descriptors in many times as many methods, and each is split and its class
// names interned once. Every method still gets types of its own, made in the same order as a parse
// makes them. In the main arena, so resetClassReader forgets it with the class table.
struct ParsedDescriptor {
  ParsedDescriptor* next;
  uint32_t hash;
  int32_t length;
  int32_t slotCount;  // the parameters, then the result
  // slotCount slots follow, then the descriptor's `length` bytes.
};

struct ParsedDescriptorTable {
  ParsedDescriptor** buckets;
  uint32_t size;  // a power of two; 0 before the first descriptor
  uint32_t count;
};

ParsedDescriptorTable parsedDescriptors;

// The descriptors last found, by recentSlot; forgotten with the table.
ParsedDescriptor* recentDescriptors[1 << RECENT_BITS];

DescriptorSlot* descriptorSlots(ParsedDescriptor* entry) {
  return reinterpret_cast<DescriptorSlot*>(entry + 1);
}

const uint8_t* descriptorBytes(ParsedDescriptor* entry) {
  return reinterpret_cast<const uint8_t*>(descriptorSlots(entry) + entry->slotCount);
}

ParsedDescriptor** parsedDescriptorBucket(uint32_t hash) {
  return &parsedDescriptors.buckets[hash & (parsedDescriptors.size - 1)];
}

ParsedDescriptor* findParsedDescriptor(const uint8_t* bytes, int32_t length, uint32_t hash) {
  if (parsedDescriptors.size == 0) return nullptr;
  for (ParsedDescriptor* entry = *parsedDescriptorBucket(hash); entry != nullptr; entry = entry->next)
    if (entry->hash == hash && entry->length == length && sameBytes(descriptorBytes(entry), bytes, length))
      return entry;
  return nullptr;
}

ParsedDescriptor* keepParsedDescriptor(const uint8_t* bytes, int32_t length, uint32_t hash,
                                       const FrameStack<DescriptorSlot, 16>& slots) {
  if (parsedDescriptors.count >= parsedDescriptors.size)
    // The first size holds the descriptors of the classes Object brings with it.
    growArenaBuckets(&global.mainArena, &parsedDescriptors.buckets, &parsedDescriptors.size, 4096u,
                     &ParsedDescriptor::next, [](const ParsedDescriptor* entry) { return entry->hash; });
  int32_t count = slots.size();
  // Every byte is written below.
  auto* entry = static_cast<ParsedDescriptor*>(
      arenaAllocUncleared(&global.mainArena, sizeof(ParsedDescriptor) + sizeof(DescriptorSlot) * count + length));
  ParsedDescriptor** bucket = parsedDescriptorBucket(hash);
  *entry = ParsedDescriptor{*bucket, hash, length, count};
  for (int32_t i = 0; i < count; i++) descriptorSlots(entry)[i] = slots[i];
  std::memcpy(const_cast<uint8_t*>(descriptorBytes(entry)), bytes, length);
  *bucket = entry;
  parsedDescriptors.count++;
  return entry;
}

void appendParameter(Parameter*** tail, Type* type) {
  Parameter* parameter = newParameter(nullptr, type, 0, 0, 0);
  **tail = parameter;
  *tail = &parameter->next;
}

// A descriptor read before: its slots taken in order (readSlotType), the parameters appended to
// the method when building.
[[gnu::always_inline]] inline void takeKnownDescriptor(Member* method, ParsedDescriptor* known, Type** result) {
  Parameter** tail = method != nullptr ? &method->parameters : nullptr;
  DescriptorSlot* slots = descriptorSlots(known);
  for (int32_t i = 0; i + 1 < known->slotCount; i++) {
    Type* type = readSlotType(slots[i]);
    if (method != nullptr) appendParameter(&tail, type);
  }
  *result = readSlotType(slots[known->slotCount - 1]);
}

// A descriptor of the read not in the cache: found in the table, or read slot by slot and kept.
[[gnu::noinline]] bool readNewMethodDescriptor(Member* method, uint32_t index, const uint8_t* bytes, int32_t length,
                                               ParsedDescriptor** recent, Type** result) {
  auto hash = static_cast<uint32_t>(hashBytes(bytes, length));
  if (ParsedDescriptor* known = findParsedDescriptor(bytes, length, hash)) {
    reader->pool[index].descriptor = *recent = known;
    takeKnownDescriptor(method, known, result);
    return true;
  }
  Parameter** tail = method != nullptr ? &method->parameters : nullptr;
  const uint8_t* descriptor = bytes;
  int32_t descriptorLength = length;
  bytes++;
  length--;
  FrameStack<DescriptorSlot, 16> slots;
  // An array of void is reported as it is made: such a descriptor is read anew each time.
  bool keep = true;
  while (length > 0 && *bytes != ')') {
    DescriptorSlot slot;
    if (!parseDescriptorSlot(&bytes, &length, &slot)) return false;
    Type* type = readSlotType(slot);
    if (slotKind(slot) == TK_VOID) return false;
    if (method != nullptr) appendParameter(&tail, type);
    slots.push(slot);
    keep = keep && !(slot.dimensions > 0 && slot.primitive == &voidType);
  }
  if (length < 1 || *bytes != ')') return false;
  bytes++;
  length--;
  DescriptorSlot slot;
  if (!parseDescriptorSlot(&bytes, &length, &slot)) return false;
  *result = readSlotType(slot);
  if (length != 0) return false;
  slots.push(slot);
  keep = keep && !(slot.dimensions > 0 && slot.primitive == &voidType);
  if (keep) reader->pool[index].descriptor = *recent = keepParsedDescriptor(descriptor, descriptorLength, hash, slots);
  return true;
}

// Reads a method descriptor, each slot through readSlotType; building, the parameters are appended
// to the method in order and *result is the result type. False for a malformed descriptor. A
// descriptor read before takes its slots from the pool slot, the cache or the table; a new one is
// read slot by slot.
[[gnu::always_inline]] inline bool readMethodDescriptor(Member* method, uint32_t index, Type** result) {
  // A slot holds a descriptor only for a Utf8 entry read as one before.
  ParsedDescriptor* known =
      index < static_cast<uint32_t>(reader->poolCount) ? reader->pool[index].descriptor : nullptr;
  if (known == nullptr) {
    const uint8_t* bytes;
    int32_t length;
    if (!utf8Entry(index, &bytes, &length) || length < 1 || bytes[0] != '(') return false;
    ParsedDescriptor** recent = &recentDescriptors[recentSlot(bytes, length)];
    known = *recent;
    if (known == nullptr || known->length != length || !sameBytes(descriptorBytes(known), bytes, length))
      return readNewMethodDescriptor(method, index, bytes, length, recent, result);
    reader->pool[index].descriptor = known;
  }
  takeKnownDescriptor(method, known, result);
  return true;
}

// The end of the list is kept by the reader: a class of thousands of members is read in linear time.
void appendMember(ClassDef* cls, Member* m) {
  if (reader->memberTail == nullptr) {
    reader->memberTail = &cls->members;
    while (*reader->memberTail != nullptr) reader->memberTail = &(*reader->memberTail)->next;
  }
  *reader->memberTail = m;
  reader->memberTail = &m->next;
}

// Whether a reference names this very class: its package and its binary name both.
bool namesClass(const ClassRef* ref, const ClassDef* cls) {
  return ref != nullptr && ref->name == cls->binaryName && ref->package == cls->package;
}

uint16_t innerClassFlags(uint32_t flags) {
  uint16_t result = classFlagsToModifiers(0, static_cast<uint16_t>(flags));
  if (flags & ACC_STATIC) result |= CF_STATIC;
  if (flags & ACC_PRIVATE) result |= CF_PRIVATE;
  if (flags & ACC_PROTECTED) result |= CF_PROTECTED;
  return result;
}

void markFirstParameterSynthetic(ClassDef* cls) {
  for (Member* m = cls->members; m != nullptr; m = m->next)
    if (m->kind == MK_CONSTRUCTOR && m->parameters != nullptr) m->parameters->modifiers |= M_SYNTHETIC;
}

void markFirstParameterSyntheticLater() {
  reader->pending->firstParameterSynthetic = true;
}

void readInnerClasses(ClassDef* cls) {
  uint32_t count = readU2();
  for (uint32_t i = 0; i < count; i++) {
    ClassRef* inner = cpNamedClassEntry(readU2());
    ClassRef* outerRef = cpNamedClassEntry(readU2());
    Identifier* name = cpNonEmptyName(readU2());
    uint32_t flags = readU2();
    uint16_t memberFlags = innerClassFlags(flags) | CF_INNER_MEMBER | CF_NESTED;
    if (outerRef != nullptr && namesClass(outerRef, cls)) {
      outerRef->resolved = cls;
      if (inner != nullptr && name != nullptr) addInnerClass(cls, nullptr, name, memberFlags, 0, 0);
    } else if (inner != nullptr && namesClass(inner, cls)) {
      inner->resolved = cls;
      // Linked to its outer class once that is resolved (linkMemberClass).
      if (outerRef != nullptr) queueReference(outerRef, nullptr, cls, name, memberFlags);
      if ((flags & ACC_STATIC) == 0) markFirstParameterSyntheticLater();
    }
  }
}

// A member class keeps the binary name of its file; its simple name is the entry's.
void linkMemberClass(const QueuedReference& entry) {
  ClassDef* outer = entry.ref->resolved;
  if (outer == nullptr || outer->kind == CLASS_KIND_ERROR || entry.memberName == nullptr) return;
  ClassDef* cls = entry.memberClass;
  cls->name = entry.memberName;
  cls->outer = outer;
  addInnerClass(outer, cls, entry.memberName, entry.memberFlags, 0, 0);
}

// The flags, name and descriptor indexes of a member, taken at once when their six bytes are all
// there; when not, each is read as its step comes, so the fault of a step before the end is still
// the one given.
struct MemberHeader {
  const uint8_t* at;  // the six bytes, or null
  uint32_t index(int32_t i) const { return at != nullptr ? be16(at + 2 * i) : readU2(); }
};

MemberHeader readMemberHeader() {
  const uint8_t* p = reader->cursor;
  if (reader->end - p < 6) return MemberHeader{nullptr};
  reader->cursor = p + 6;
  return MemberHeader{p};
}

// Whether a Class entry (a String entry) names a Utf8 entry, as cpClassEntry (cpStringConstant)
// asks.
bool isNamingEntry(uint32_t index, uint8_t tag) {
  const uint8_t* entry = poolEntry(index, tag);
  const uint8_t* bytes;
  int32_t length;
  return entry != nullptr && utf8Entry(be16(entry + 1), &bytes, &length);
}

// A field's constant: checked against the pool when the class is read; when its members are built,
// kept in the field.
void readConstantValue(Member* field, int32_t kind, uint32_t index) {
  const uint8_t* entry;
  switch (kind) {
    case TK_CLASS:
      if (!isNamingEntry(index, CONSTANT_STRING)) throw Failure{CLASSFILE_STRING};
      if (field != nullptr) field->constantValue = cpStringConstant(index);
      break;
    case TK_BOOLEAN:
    case TK_CHAR:
    case TK_BYTE:
    case TK_SHORT:
    case TK_INT: {
      entry = poolEntry(index, CONSTANT_INTEGER);
      if (entry == nullptr) throw Failure{CLASSFILE_INTEGER};
      int32_t value = static_cast<int32_t>(be32(entry + 1));
      if (field != nullptr) field->constantValue = arenaCopy(&global.mainArena, &value, sizeof value);
      break;
    }
    case TK_LONG: {
      entry = poolEntry(index, CONSTANT_LONG);
      if (entry == nullptr) throw Failure{CLASSFILE_LONG};
      int64_t value = makeLong(static_cast<int32_t>(be32(entry + 1)), be32(entry + 5));
      if (field != nullptr) field->constantValue = arenaCopy(&global.mainArena, &value, sizeof value);
      break;
    }
    case TK_FLOAT: {
      entry = poolEntry(index, CONSTANT_FLOAT);
      if (entry == nullptr) throw Failure{CLASSFILE_FLOAT};
      double value = floatBitsToDouble(be32(entry + 1));
      if (field != nullptr) field->constantValue = arenaCopy(&global.mainArena, &value, sizeof value);
      break;
    }
    case TK_DOUBLE: {
      entry = poolEntry(index, CONSTANT_DOUBLE);
      if (entry == nullptr) throw Failure{CLASSFILE_DOUBLE};
      double value = doubleFromWords(static_cast<int32_t>(be32(entry + 1)), be32(entry + 5));
      if (field != nullptr) field->constantValue = arenaCopy(&global.mainArena, &value, sizeof value);
      break;
    }
    default:
      // An array field cannot have a constant: the attribute is ignored.
      break;
  }
  if (field != nullptr && field->constantValue != nullptr) field->constantState = FIELD_CONSTANT_KEPT;
}

// The member records are made only when building (`reader->building`): a read checks the same
// bytes in the same steps, so the fault it reports is met at the same step by the build, which
// leaves the records as they stood there.
void readField(ClassDef* cls) {
  Member* field = nullptr;
  if (reader->building) {
    field = newMemberOfKind(&global.mainArena, MK_VARIABLE);
    field->owner = cls;
    field->constantState = FIELD_CONSTANT_NONE;
    appendMember(cls, field);
  }
  MemberHeader header = readMemberHeader();
  uint32_t flags = header.index(0);
  if (flags & ~uint32_t{FIELD_ACCESS_FLAGS}) throw Failure{CLASSFILE_FIELD_FLAGS};
  if (field != nullptr) field->modifiers = memberFlagsToModifiers(0, static_cast<uint16_t>(flags));
  uint32_t nameIndex = header.index(1);
  const uint8_t* bytes;
  int32_t length;
  if (!utf8Entry(nameIndex, &bytes, &length)) throw Failure{CLASSFILE_FIELD};
  if (field != nullptr) field->name = poolName(nameIndex, bytes, length);
  if (!utf8Entry(header.index(2), &bytes, &length)) throw Failure{CLASSFILE_FIELD};
  DescriptorSlot slot;
  if (!parseDescriptorSlot(&bytes, &length, &slot)) throw Failure{CLASSFILE_FIELD};
  Type* type = readSlotType(slot);
  if (field != nullptr) field->type = type;
  int32_t kind = slotKind(slot);
  if (length != 0 || kind == TK_VOID) throw Failure{CLASSFILE_FIELD};
  uint32_t count = readU2();
  for (uint32_t i = 0; i < count; i++) {
    uint32_t name = readU2();
    uint32_t attributeLength = readU4();
    if (attributeLength == 2 && cpUtf8Equals(name, "ConstantValue")) {
      readConstantValue(field, kind, readU2());
    } else if (attributeLength == 0 && cpUtf8Equals(name, "Deprecated")) {
      if (field != nullptr) field->modifiers |= M_DEPRECATED;
    } else if (attributeLength == 0 && cpUtf8Equals(name, "Synthetic")) {
      if (field != nullptr) field->modifiers |= M_SYNTHETIC;
    } else {
      skipBytes(attributeLength);
    }
  }
}

// Reading the class, each class a throws clause names is queued unless known and recorded;
// building, the list is made of those references.
void readExceptions(Member* method, uint32_t length) {
  need(length);
  const uint8_t* attributeEnd = reader->cursor + length;
  uint32_t thrown = readU2();
  ThrowsEntry** tail = method != nullptr ? &method->throwsList : nullptr;
  for (uint32_t t = 0; t < thrown; t++) {
    uint32_t index = readU2();
    if (!reader->building) {
      ClassRef* ref = cpClassEntry(index);
      if (ref == nullptr) throw Failure{CLASSFILE_EXCEPTION_CLASS};
      queueUnlessKnown(ref, reader->pool[index].internal);
      recordReference(ref);
      continue;
    }
    if (!isNamingEntry(index, CONSTANT_CLASS)) throw Failure{CLASSFILE_EXCEPTION_CLASS};
    ThrowsEntry* entry = newThrowsEntry(static_cast<ClassRef*>(takeReference()), 0, 0);
    *tail = entry;
    tail = &entry->next;
  }
  if (reader->cursor > attributeEnd) throw ReadPastEnd{};
  reader->cursor = attributeEnd;
}

void readMethod(ClassDef* cls) {
  Member* method = nullptr;
  if (reader->building) {
    // The kind follows from the name, read below.
    method = newMemberOfKind(&global.mainArena, 0);
    method->owner = cls;
    appendMember(cls, method);
  }
  MemberHeader header = readMemberHeader();
  uint32_t flags = header.index(0);
  if (flags & ~uint32_t{METHOD_ACCESS_FLAGS}) throw Failure{CLASSFILE_METHOD_FLAGS};
  if (method != nullptr) method->modifiers = memberFlagsToModifiers(0, static_cast<uint16_t>(flags));
  uint32_t nameIndex = header.index(1);
  const uint8_t* name;
  int32_t nameLength;
  if (!utf8Entry(nameIndex, &name, &nameLength)) throw Failure{CLASSFILE_METHOD_NAME_ENTRY};
  bool constructor = nameLength >= 2 && name[0] == '<' && name[1] == 'i';
  if (method != nullptr) method->kind = constructor ? MK_CONSTRUCTOR : MK_METHOD;
  if (!constructor) {
    // A name of any bytes has a character at least.
    if (method != nullptr) method->name = poolName(nameIndex, name, nameLength);
    if (nameLength == 0) throw Failure{CLASSFILE_METHOD_NAME};
  }
  Type* result = nullptr;
  if (!readMethodDescriptor(method, header.index(2), &result)) throw Failure{CLASSFILE_METHOD_DESCRIPTOR};
  if (method != nullptr && !constructor) method->type = result;
  uint32_t count = readU2();
  for (uint32_t i = 0; i < count; i++) {
    uint32_t name = readU2();
    uint32_t length = readU4();
    if (cpUtf8Equals(name, "Exceptions")) {
      readExceptions(method, length);
    } else if (length == 0 && cpUtf8Equals(name, "Deprecated")) {
      if (method != nullptr) method->modifiers |= M_DEPRECATED;
    } else if (length == 0 && cpUtf8Equals(name, "Synthetic")) {
      if (method != nullptr) method->modifiers |= M_SYNTHETIC;
    } else {
      skipBytes(length);
    }
  }
}

void readMembers(ClassDef* cls) {
  uint32_t fields = readU2();
  for (uint32_t i = 0; i < fields; i++) readField(cls);
  uint32_t methods = readU2();
  for (uint32_t i = 0; i < methods; i++) readMethod(cls);
}

// The bytes after the tag of each kind of pool entry but Utf8 (whose length follows the tag); 0 for
// no entry.
constexpr uint8_t poolEntrySize(uint32_t tag) {
  switch (tag) {
    case CONSTANT_INTEGER:
    case CONSTANT_FLOAT:
    case CONSTANT_FIELD:
    case CONSTANT_METHOD:
    case CONSTANT_INTERFACE_METHOD:
    case CONSTANT_NAME_AND_TYPE: return 4;
    case CONSTANT_LONG:
    case CONSTANT_DOUBLE: return 8;
    case CONSTANT_CLASS:
    case CONSTANT_STRING: return 2;
    default: return 0;
  }
}

struct PoolEntrySizes {
  uint8_t bytes[256];
};

constexpr PoolEntrySizes makePoolEntrySizes() {
  PoolEntrySizes sizes{};
  for (uint32_t tag = 0; tag < 256; tag++) sizes.bytes[tag] = poolEntrySize(tag);
  return sizes;
}

constexpr PoolEntrySizes poolEntrySizes = makePoolEntrySizes();

// Indexes the `count` slots of the pool by the offset of each entry's tag, with bounds checks; a
// long or double takes two slots, the second of them no entry. CLASSFILE_POOL_TAG for an unknown
// tag, else 0; the cursor ends past the pool.
int32_t walkPool(uint32_t count) {
  if (reader->poolStore->size() < count) reader->poolStore->resize(count);
  reader->poolCount = static_cast<int32_t>(count);
  reader->pool = reader->poolStore->data();
  PoolSlot* slot = reader->pool;
  PoolSlot* last = slot + count;
  if (count > 0) *slot++ = PoolSlot{nullptr, nullptr, nullptr, nullptr};
  const uint8_t* p = reader->cursor;
  const uint8_t* end = reader->end;
  while (slot < last) {
    *slot++ = PoolSlot{p, nullptr, nullptr, nullptr};
    // Every entry takes three bytes or more: fewer left is the end of the bytes, unless the tag
    // there is unknown.
    if (end - p < 3) {
      if (p != end && *p != CONSTANT_UTF8 && poolEntrySizes.bytes[*p] == 0) return CLASSFILE_POOL_TAG;
      throw ReadPastEnd{};
    }
    uint32_t tag = *p;
    int64_t size;
    if (tag == CONSTANT_UTF8) {
      size = 3 + be16(p + 1);
    } else {
      size = 1 + poolEntrySizes.bytes[tag];
      if (size == 1) return CLASSFILE_POOL_TAG;
      if ((tag == CONSTANT_LONG || tag == CONSTANT_DOUBLE) && slot < last)
        *slot++ = PoolSlot{nullptr, nullptr, nullptr, nullptr};
    }
    if (end - p < size) throw ReadPastEnd{};
    p += size;
  }
  reader->cursor = p;
  return 0;
}

// The members of the class read begin here: their bytes are kept (copied unless they stay where
// they are) with where they begin.
void beginPendingMembers(ClassDef* cls) {
  // A class read again into the same record adds to the members of the first read.
  if (cls->pendingMembers != nullptr) makePendingMembers(cls);
  auto* pending = arenaNew<PendingMembers>(&global.mainArena);
  auto length = static_cast<int32_t>(reader->end - reader->start);
  pending->bytes = reader->bytesKept ? reader->start
                                     : static_cast<const uint8_t*>(arenaCopy(&global.mainArena, reader->start, length));
  pending->length = length;
  pending->membersOffset = static_cast<int32_t>(reader->cursor - reader->start);
  cls->pendingMembers = pending;
  reader->pending = pending;
}

// The references recorded, once the read ends, however it ends.
void endPendingMembers() {
  PendingMembers* pending = reader->pending;
  if (pending == nullptr) return;
  size_t count = reader->recorded->size();
  if (count > 0)
    pending->references =
        static_cast<void**>(arenaCopy(&global.mainArena, reader->recorded->data(), sizeof(void*) * count));
  pending->referenceCount = static_cast<int32_t>(count);
}

// Reads the class file into `cls`, in the order of the file:
//  1. the magic number (CLASSFILE_MAGIC), the minor version, which is not looked at, and the
//     major version: any but 45 is "wrong.class.version" and makes the class an error class;
//  2. the constant pool, indexed by offset only (a long or double takes two slots; an unknown tag
//     is CLASSFILE_POOL_TAG); entries are decoded when a later step asks for them;
//  3. the access flags, and this_class, which gives the name and the package
//     (CLASSFILE_THIS_CLASS when it names no class); the kind follows ACC_INTERFACE, and flags
//     outside the known ones are CLASSFILE_CLASS_FLAGS;
//  4. the superclass and the interfaces, queued to be resolved once the read is done;
//  5. the fields, then the methods (readField, readMethod), checked, their records left to be
//     made when they are asked for (makePendingMembers);
//  6. the class attributes: Deprecated, InnerClasses (the member classes); others are skipped.
// Returns 0, or the CLASSFILE_ code of the first fault; a read past the end throws ReadPastEnd.
int32_t readClassFile(const char* path, ClassDef* cls) {
  if (readU4() != CLASS_MAGIC) return CLASSFILE_MAGIC;
  readU2();
  uint32_t major = readU2();
  uint32_t count = readU2();
  if (major != CLASS_MAJOR_VERSION) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", major);
    errorInFile(nullptr, 0, 0, "wrong.class.version", path, text);
    cls->kind = CLASS_KIND_ERROR;
    return 0;
  }
  if (int32_t fault = walkPool(count)) return fault;
  uint32_t flags = readU2();
  uint32_t thisClass = readU2();
  uint32_t superIndex = readU2();
  // A file that names no class of its own (this_class 0, as in one of zeros after the header)
  // must not pass for the class looked for.
  ClassRef* self = cpNamedClassEntry(thisClass);
  if (self == nullptr) return CLASSFILE_THIS_CLASS;
  cls->name = self->name;
  cls->binaryName = self->name;
  cls->package = self->package;
  cls->flags = classFlagsToModifiers(cls->flags, static_cast<uint16_t>(flags));
  cls->kind = (flags & ACC_INTERFACE) ? CLASS_KIND_INTERFACE : CLASS_KIND_CLASS;
  if (flags & ~uint32_t{CLASS_ACCESS_FLAGS}) return CLASSFILE_CLASS_FLAGS;
  if (superIndex != 0) {
    ClassRef* superclass = cpClassEntry(superIndex);
    if (superclass == nullptr) return CLASSFILE_SUPERCLASS;
    queueReference(superclass, reader->pool[superIndex].internal);
    cls->superclass = superclass;
  }
  uint32_t interfaces = readU2();
  ClassRef** tail = &cls->interfaces;
  for (uint32_t i = 0; i < interfaces; i++) {
    uint32_t index = readU2();
    ClassRef* ref = cpClassEntry(index);
    if (ref == nullptr) return CLASSFILE_INTERFACE;
    queueReference(ref, reader->pool[index].internal);
    *tail = ref;
    tail = &ref->next;
  }
  beginPendingMembers(cls);
  readMembers(cls);
  uint32_t attributes = readU2();
  for (uint32_t i = 0; i < attributes; i++) {
    uint32_t name = readU2();
    uint32_t length = readU4();
    if (length == 0 && cpUtf8Equals(name, "Deprecated")) {
      cls->flags |= CF_DEPRECATED;
    } else if (length >= 1 && cpUtf8Equals(name, "InnerClasses")) {
      need(length);
      const uint8_t* attributeEnd = reader->cursor + length;
      readInnerClasses(cls);
      if (reader->cursor > attributeEnd) throw ReadPastEnd{};
      reader->cursor = attributeEnd;
    } else {
      skipBytes(length);
    }
  }
  return 0;
}

// A class file that inherits from itself through class files alone is never compiled against:
// a depth-first search over the supertypes of the classes read, with each class on the search's
// path marked, finds the cycle once. Classes cleared by an earlier search are not searched again;
// a class from source ends the search (its own check covers cycles through it), and so does a
// reference still to be resolved by an interrupted session, which leaves the classes that lead
// to it uncleared.
void checkSupertypeCycles(const std::vector<ClassDef*>& classes, int32_t line, int32_t column) {
  struct Step {
    ClassDef* cls;
    ClassRef* next;  // the supertype to search next: the superclass, then the interfaces in order
    bool superclassDone;
    bool complete;  // every supertype below is resolved
  };
  std::vector<Step> path;
  auto enter = [&](ClassRef* supertype) {
    ClassDef* cls = supertype->resolved;
    if (cls == nullptr) {
      path.back().complete = false;
      return;
    }
    if (cls->state & CLASS_ON_SUPERTYPE_PATH)
      fatalError(line > 0 ? global.current : nullptr, line, column, "circular.super", classToString(cls));
    if (cls->sourceFile != nullptr || cls->kind == CLASS_KIND_ERROR || (cls->state & CLASS_SUPERTYPES_ACYCLIC)) return;
    cls->state |= CLASS_ON_SUPERTYPE_PATH;
    path.push_back({cls, nullptr, false, true});
  };
  for (ClassDef* start : classes) {
    if (start->state & CLASS_SUPERTYPES_ACYCLIC) continue;
    start->state |= CLASS_ON_SUPERTYPE_PATH;
    path.push_back({start, nullptr, false, true});
    while (!path.empty()) {
      Step& step = path.back();
      ClassRef* supertype;
      if (!step.superclassDone) {
        step.superclassDone = true;
        step.next = step.cls->interfaces;
        supertype = step.cls->superclass;
      } else if (step.next != nullptr) {
        supertype = step.next;
        step.next = supertype->next;
      } else {
        ClassDef* done = step.cls;
        bool complete = step.complete;
        path.pop_back();
        done->state &= ~CLASS_ON_SUPERTYPE_PATH;
        if (complete)
          done->state |= CLASS_SUPERTYPES_ACYCLIC;
        else if (!path.empty())
          path.back().complete = false;
        continue;
      }
      // May grow the path, so `step` is not used after it.
      if (supertype != nullptr) enter(supertype);
    }
  }
}

// A class read whole from a class file, which keeps its place in the class table.
bool isCompleteClassFile(const ClassDef* cls) {
  return cls != nullptr && cls->sourceFile == nullptr &&
         (cls->kind == CLASS_KIND_CLASS || cls->kind == CLASS_KIND_INTERFACE);
}

// A reference of a name whose class is known takes it, as a lookup would find it without a word
// (names in class files are neither reported as binary names nor as deprecated); any other is
// looked up, and a class found read whole is remembered by the name.
void resolveQueued(const QueuedReference& entry) {
  ClassRef* ref = entry.ref;
  if (entry.internal == nullptr || ref->resolved != nullptr) {
    resolveOrError(ref, entry.line, entry.column);
    return;
  }
  if (isCompleteClassFile(entry.internal->known)) {
    ref->resolved = entry.internal->known;
    return;
  }
  resolveOrError(ref, entry.line, entry.column);
  if (isCompleteClassFile(ref->resolved)) entry.internal->known = ref->resolved;
}

// Resolves the queue in order, while the reads it starts add to its end.
void resolveQueue(int32_t line, int32_t column) {
  queue->resolving = true;
  for (size_t i = 0; i < queue->references.size(); i++) {
    QueuedReference entry = queue->references[i];
    resolveQueued(entry);
    if (entry.memberClass != nullptr) linkMemberClass(entry);
  }
  checkSupertypeCycles(queue->classesRead, line, column);
}

}  // namespace

void resetClassReader() {
  // A process's first compile finds the cache as the program began: empty.
  if (internalNames.count > 0) std::memset(recentInternalNames, 0, sizeof recentInternalNames);
  if (parsedDescriptors.count > 0) std::memset(recentDescriptors, 0, sizeof recentDescriptors);
  internalNames = InternalNameTable{};
  packagePrefixes = PackagePrefixTable{};
  parsedDescriptors = ParsedDescriptorTable{};
}

bool readingClassFile() {
  return reader != nullptr || (queue != nullptr && queue->resolving);
}

ClassReadSession::ClassReadSession() : interrupted(queue) {
  queue = nullptr;
}

ClassReadSession::~ClassReadSession() {
  queue = static_cast<ReadQueue*>(interrupted);
}

uint16_t classFlagsToModifiers(uint16_t old, uint16_t flags) {
  if (flags & ACC_PUBLIC) old |= CF_PUBLIC;
  if (flags & ACC_ABSTRACT) old |= CF_ABSTRACT;
  if (flags & ACC_FINAL) old |= CF_FINAL;
  if (flags & ACC_INTERFACE) old |= CF_INTERFACE;
  return old;
}

namespace {

struct FlagMapping {
  uint16_t file;
  uint16_t compiler;
};

constexpr FlagMapping memberFlagMapping[] = {
    {ACC_PUBLIC, M_PUBLIC},         {ACC_PRIVATE, M_PRIVATE},     {ACC_PROTECTED, M_PROTECTED},
    {ACC_STATIC, M_STATIC},         {ACC_FINAL, M_FINAL},         {ACC_SYNCHRONIZED, M_SYNCHRONIZED},
    {ACC_VOLATILE, M_VOLATILE},     {ACC_TRANSIENT, M_TRANSIENT}, {ACC_NATIVE, M_NATIVE},
    {ACC_ABSTRACT, M_ABSTRACT},     {ACC_STRICT, M_STRICTFP},     {ACC_SYNTHETIC, M_SYNTHETIC}};

// The modifiers of each value of the flags' low byte (shift 0) or high byte (shift 8): every
// member read looks its flags up in the two, not through the list.
struct ModifierTable {
  uint16_t bits[256];
};

constexpr ModifierTable makeModifierTable(int shift) {
  ModifierTable table{};
  for (int value = 0; value < 256; value++)
    for (const FlagMapping& m : memberFlagMapping)
      if ((value << shift) & m.file) table.bits[value] |= m.compiler;
  return table;
}

constexpr ModifierTable lowFlagModifiers = makeModifierTable(0);
constexpr ModifierTable highFlagModifiers = makeModifierTable(8);

}  // namespace

uint16_t memberFlagsToModifiers(uint16_t old, uint16_t flags) {
  return old | lowFlagModifiers.bits[flags & 0xFF] | highFlagModifiers.bits[flags >> 8];
}

void makePendingMembers(ClassDef* cls) {
  PendingMembers* pending = cls->pendingMembers;
  if (pending == nullptr) return;
  cls->pendingMembers = nullptr;
  Reader state{};
  state.start = pending->bytes;
  state.end = pending->bytes + pending->length;
  state.length = pending->length;
  state.cls = cls;
  state.building = true;
  state.replay = pending->references;
  state.replayCount = pending->referenceCount;
  std::vector<PoolSlot> ownPool;
  state.poolStore = reader == nullptr ? &sharedPool : &ownPool;
  // Types are made in the main arena, as the read makes them. A walk of the members may start
  // while a name is being built in the name buffer, which names and constants are decoded
  // through: what it held is put back.
  struct Restore {
    Reader* previous;
    Arena* arena;
    std::vector<uint16_t> name;
    ~Restore() {
      reader = previous;
      global.currentArena = arena;
      resetNameBuffer();
      if (!name.empty()) appendNameUtf16(name.data(), static_cast<int32_t>(name.size()));
    }
  } restore{reader, global.currentArena, std::vector<uint16_t>(global.nameBuffer, global.nameBuffer + global.nameLength)};
  reader = &state;
  global.currentArena = &global.mainArena;
  try {
    // The read walked the pool and the class header before the members without a fault.
    state.cursor = state.start + 10;
    walkPool(be16(state.start + 8));
    state.cursor = state.start + pending->membersOffset;
    readMembers(cls);
  } catch (const ReadPastEnd&) {
  } catch (const Failure&) {
  }
  if (pending->firstParameterSynthetic) markFirstParameterSynthetic(cls);
}

// Says what is wrong with the class file in words, by the part of it that failed.
static void reportDamagedClassFile(const char* path, int32_t code) {
  switch (code) {
    case CLASSFILE_MAGIC:
      errorInFile(nullptr, 0, 0, "bad.class.file.magic", path);
      return;
    case CLASSFILE_TRUNCATED:
      errorInFile(nullptr, 0, 0, "bad.class.file.truncated", path);
      return;
    case CLASSFILE_POOL_TAG:
      errorInFile(nullptr, 0, 0, "bad.class.file.pool", path);
      return;
    case CLASSFILE_THIS_CLASS:
      errorInFile(nullptr, 0, 0, "bad.class.file.name", path);
      return;
    case CLASSFILE_CLASS_FLAGS:
      errorInFile(nullptr, 0, 0, "bad.class.file.class.flags", path);
      return;
    case CLASSFILE_FIELD_FLAGS:
      errorInFile(nullptr, 0, 0, "bad.class.file.field.flags", path);
      return;
    case CLASSFILE_METHOD_FLAGS:
      errorInFile(nullptr, 0, 0, "bad.class.file.method.flags", path);
      return;
    case CLASSFILE_SUPERCLASS:
    case CLASSFILE_INTERFACE:
      errorInFile(nullptr, 0, 0, "bad.class.file.supertype", path);
      return;
    case CLASSFILE_FIELD:
      errorInFile(nullptr, 0, 0, "bad.class.file.field", path);
      return;
    case CLASSFILE_METHOD_NAME_ENTRY:
    case CLASSFILE_METHOD_NAME:
    case CLASSFILE_METHOD_DESCRIPTOR:
      errorInFile(nullptr, 0, 0, "bad.class.file.method", path);
      return;
    case CLASSFILE_EXCEPTION_CLASS:
      errorInFile(nullptr, 0, 0, "bad.class.file.throws", path);
      return;
    case CLASSFILE_LONG:
    case CLASSFILE_DOUBLE:
    case CLASSFILE_FLOAT:
    case CLASSFILE_INTEGER:
    case CLASSFILE_STRING:
      errorInFile(nullptr, 0, 0, "bad.class.file.constant", path);
      return;
    default:
      errorInFile(nullptr, 0, 0, "bad.class.file", path);
      return;
  }
}

int32_t loadClassFromBuffer(const char* path, ClassDef* cls, const uint8_t* bytes, int32_t length, int32_t line,
                            int32_t column, bool bytesKept) {
  // The outermost read of a session owns the queue; a stop that unwinds through it drops the queue.
  ReadQueue own;
  bool outermost = queue == nullptr;
  if (outermost) {
    // A read names some dozens of classes, and the reads it starts add theirs: a library's
    // closure some thousands, which would otherwise be copied at each doubling. The room of
    // the session before is taken over, unless a session it interrupted holds it.
    own.references = std::move(spareQueue.references);
    own.classesRead = std::move(spareQueue.classesRead);
    own.references.clear();
    own.classesRead.clear();
    own.references.reserve(8192);
    own.classesRead.reserve(32);
    queue = &own;
  }
  struct Release {
    ReadQueue* own;
    ~Release() {
      if (own == nullptr) return;
      queue = nullptr;
      if (own->references.capacity() > spareQueue.references.capacity()) {
        spareQueue.references = std::move(own->references);
        spareQueue.classesRead = std::move(own->classesRead);
      }
    }
  } release{outermost ? &own : nullptr};
  growScratchBuffer(512);
  Reader state{};
  state.cursor = bytes;
  state.start = bytes;
  state.end = bytes + (length > 0 ? length : 0);
  state.length = length;
  state.line = line;
  state.column = column;
  state.cls = cls;
  state.bytesKept = bytesKept;
  // A read that starts while another is under way has slots of its own.
  std::vector<PoolSlot> ownPool;
  std::vector<void*> ownRecorded;
  std::vector<SelfMention> ownSelfMentions;
  state.poolStore = reader == nullptr ? &sharedPool : &ownPool;
  state.recorded = reader == nullptr ? &sharedRecorded : &ownRecorded;
  state.selfMentions = reader == nullptr ? &sharedSelfMentions : &ownSelfMentions;
  state.recorded->clear();
  state.selfMentions->clear();
  Reader* previous = reader;
  reader = &state;
  readNumber++;
  int32_t result;
  try {
    result = readClassFile(path, cls);
  } catch (const ReadPastEnd&) {
    result = CLASSFILE_TRUNCATED;
  } catch (const Failure& failure) {
    result = failure.code;
  } catch (...) {
    endPendingMembers();
    reader = previous;
    readNumber++;
    throw;
  }
  if (result != 0 || cls->kind == CLASS_KIND_ERROR) giveSelfMentionsTypes();
  endPendingMembers();
  reader = previous;
  readNumber++;
  if (result != 0) {
    reportDamagedClassFile(path, result);
    cls->kind = CLASS_KIND_ERROR;
  } else if (cls->kind != CLASS_KIND_ERROR) {
    queue->classesRead.push_back(cls);
  }
  // What a failed read named is still resolved: the records kept from it stay consistent.
  if (outermost) resolveQueue(line, column);
  return result;
}
