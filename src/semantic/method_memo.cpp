// An open-addressed table of remembered lookups with linear probing, at most half full, in the
// main arena: a grown table leaves its old slots there, which the arena gives back with the rest.
#include "semantic/method_memo.h"

#include <cstring>

#include "semantic/expression_nodes.h"
#include "semantic/type_records.h"
#include "support/arena.h"
#include "support/global.h"
#include "support/hashing.h"

namespace {

// A code is (base << 8) | dimensions: the base a primitive kind, NULL_BASE, or a class's address,
// which no kind or NULL_BASE can equal.
constexpr uint64_t NULL_BASE = 0xFF;
constexpr int32_t MAX_DIMENSIONS = 255;

// One remembered search: the class, name and argument codes it was keyed by, the full hash for
// probing and growing, and the answer it gave.
struct MemoEntry {
  const ClassDef* cls;
  const Identifier* name;
  uint64_t hash;
  int32_t count;
  const uint64_t* codes;
  RememberedMethod answer;
};

// slots stays null until the first remember; mask is the slot count minus one, and that count is
// always a power of two, so masking a hash picks a slot.
struct MemoTable {
  MemoEntry** slots = nullptr;
  uint32_t mask = 0;
  int32_t used = 0;
};

MemoTable table;

// Array layers are counted off first. For int[][], dimensions becomes 2 and the code is the int
// kind shifted left 8, or 2. An array deeper than MAX_DIMENSIONS stops the count while the type is
// still an array, so the final else rejects it.
bool typeCode(const Type* type, uint64_t* code) {
  int32_t dimensions = 0;
  while (type != nullptr && type->kind == TK_ARRAY && dimensions < MAX_DIMENSIONS) {
    type = type->element;
    dimensions++;
  }
  if (type == nullptr) return false;
  uint64_t base;
  if (type->kind >= TK_BOOLEAN && type->kind <= TK_DOUBLE) {
    base = static_cast<uint64_t>(type->kind);
  } else if (type->kind == TK_CLASS) {
    const ClassRef* ref = type->classRef;
    if (ref == nullptr || ref->resolved == nullptr || ref->resolved->binaryName == nullptr ||
        ref->resolved->kind == CLASS_KIND_ERROR)
      return false;
    base = reinterpret_cast<uintptr_t>(ref->resolved);
  } else {
    return false;
  }
  *code = base << 8 | static_cast<uint64_t>(dimensions);
  return true;
}

// With no arguments only the class and name are hashed, since codes() is null then.
uint64_t hashOf(const ClassDef* cls, const Identifier* name, const CallSignature& signature) {
  uint64_t hash = hashPointers(cls, name);
  if (signature.count() > 0) hash ^= hashBytes(signature.codes(), sizeof(uint64_t) * signature.count());
  return hash;
}

// The stored hash is compared first as a cheap filter. memcmp runs only for a nonzero count,
// because codes() is null otherwise.
bool matches(const MemoEntry* entry, const ClassDef* cls, const Identifier* name, uint64_t hash,
             const CallSignature& signature) {
  return entry->hash == hash && entry->cls == cls && entry->name == name && entry->count == signature.count() &&
         (signature.count() == 0 ||
          std::memcmp(entry->codes, signature.codes(), sizeof(uint64_t) * signature.count()) == 0);
}

// Linear probing from the low bits of the hash. The loop ends because the table is kept at most
// half full, so an empty slot always exists.
void place(MemoEntry** slots, uint32_t mask, MemoEntry* entry) {
  uint32_t i = static_cast<uint32_t>(entry->hash) & mask;
  while (slots[i] != nullptr) i = (i + 1) & mask;
  slots[i] = entry;
}

// The first table has 256 slots, and each later one has twice as many. Entries are re-placed by
// their stored hash, so none is rehashed.
void grow() {
  uint32_t size = table.slots == nullptr ? 256 : (table.mask + 1) * 2;
  auto** slots = arenaNewArray<MemoEntry*>(&global.mainArena, size);
  for (uint32_t i = 0; table.slots != nullptr && i <= table.mask; i++)
    if (table.slots[i] != nullptr) place(slots, size - 1, table.slots[i]);
  table.slots = slots;
  table.mask = size - 1;
}

}  // namespace

// The O_ARG tree read left before right with a stack of its own, as the matching reads it.
bool CallSignature::read(const ExprNode* arguments) {
  codes_.clear();
  if (arguments == nullptr) return true;
  uint64_t code = NULL_BASE << 8;
  // A single argument is no list.
  if (arguments->op != O_ARG) {
    if (arguments->op != O_NULL && !typeCode(arguments->type, &code)) return false;
    codes_.push(code);
    return true;
  }
  // Right is pushed before left so left pops first. For ARG(ARG(a, b), c) the codes come out as a,
  // b, c.
  FrameStack<const ExprNode*, 16> pending;
  pending.push(arguments);
  while (!pending.empty()) {
    const ExprNode* node = pending.top();
    pending.pop();
    // A missing child makes the call unrememberable rather than guessed.
    if (node == nullptr) return false;
    if (node->op == O_ARG) {
      pending.push(node->right);
      pending.push(node->left);
      continue;
    }
    // Reset for each argument, so a null literal never inherits the previous argument's code.
    code = NULL_BASE << 8;
    if (node->op != O_NULL && !typeCode(node->type, &code)) return false;
    codes_.push(code);
  }
  return true;
}

const RememberedMethod* recallMethod(const ClassDef* cls, const Identifier* name, const CallSignature& signature) {
  // Checked before probing because slots may still be null.
  if (table.used == 0) return nullptr;
  uint64_t hash = hashOf(cls, name, signature);
  // No entry is ever removed, so the first empty slot ends every chain.
  for (uint32_t i = static_cast<uint32_t>(hash) & table.mask; table.slots[i] != nullptr; i = (i + 1) & table.mask)
    if (matches(table.slots[i], cls, name, hash, signature)) return &table.slots[i]->answer;
  return nullptr;
}

void rememberMethod(const ClassDef* cls, const Identifier* name, const CallSignature& signature,
                    const RememberedMethod& answer) {
  // Grows before inserting so at most half the slots are used afterwards. With 256 slots and 127
  // used, 2 × 128 = 256 passes; at 128 used, 258 > 256 doubles the table to 512.
  if (table.slots == nullptr || 2 * static_cast<uint32_t>(table.used + 1) > table.mask + 1) grow();
  // No search for an equal key: a second entry goes in beside the first, and recall returns
  // whichever the probe meets first.
  auto* entry = arenaNew<MemoEntry>(&global.mainArena);
  entry->cls = cls;
  entry->name = name;
  entry->hash = hashOf(cls, name, signature);
  entry->count = signature.count();
  if (entry->count > 0) {
    // The codes are copied into the arena so the entry does not point into the caller's signature.
    auto* codes = arenaNewArray<uint64_t>(&global.mainArena, entry->count);
    std::memcpy(codes, signature.codes(), sizeof(uint64_t) * entry->count);
    entry->codes = codes;
  }
  entry->answer = answer;
  place(table.slots, table.mask, entry);
  table.used++;
}

void forgetRememberedMethods() {
  // With slots null and used 0, recall returns at once until the next remember grows a fresh
  // table.
  table = MemoTable{};
}

int32_t rememberedMethodCount() {
  return table.used;
}
