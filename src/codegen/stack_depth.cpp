// Stack depths by a walk of the code: each instruction offset keeps the largest depth that reaches
// it, and is walked again whenever a larger one does. A subroutine call (jsr) enters its target
// with the return address on the stack and resumes after itself with the depth it had, as the
// subroutine leaves it. Code that no path reaches, or bytes that are no instruction, end a path.
#include "codegen/stack_depth.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codegen/constant_pool.h"
#include "codegen/method_code.h"
#include "codegen/opcodes.h"
#include "support/arena.h"
#include "support/frame_stack.h"
#include "support/global.h"

namespace {

// Far past any real depth: a path whose depth keeps growing (a loop that pushes) stops there.
constexpr int32_t DEPTH_CAP = 1 << 17;

int32_t readS2(const uint8_t* at) {
  return static_cast<int16_t>((at[0] << 8) | at[1]);
}

int32_t readS4(const uint8_t* at) {
  return static_cast<int32_t>((static_cast<uint32_t>(at[0]) << 24) | (at[1] << 16) | (at[2] << 8) | at[3]);
}

int32_t typeSlots(uint8_t letter) {
  return letter == 'J' || letter == 'D' ? 2 : letter == 'V' ? 0 : 1;
}

// The slots of a method descriptor's parameters and of its result. The descriptor's modified
// UTF-8 spells its punctuation and letters in ASCII; a byte of a longer character is never one of
// them.
bool methodSlots(const Utf8Entry* descriptor, int32_t* arguments, int32_t* result) {
  const uint8_t* c = utf8EntryBytes(descriptor);
  int32_t n = descriptor->length;
  int32_t i = 0;
  if (n == 0 || c[i++] != '(') return false;
  *arguments = 0;
  while (i < n && c[i] != ')') {
    bool array = false;
    while (i < n && c[i] == '[') {
      array = true;
      i++;
    }
    if (i >= n) return false;
    if (c[i] == 'L') {
      const void* end = std::memchr(c + i, ';', static_cast<size_t>(n - i));
      i = end != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(end) - c) : n;
    }
    *arguments += array ? 1 : typeSlots(c[i]);
    i++;
  }
  if (i + 1 >= n) return false;
  *result = c[i + 1] == '[' ? 1 : typeSlots(c[i + 1]);
  return true;
}

// What the descriptor of a field or method reference comes to, kept by pool index for the pool it
// was read in: a class's code names the same members again and again, and an entry, once in the
// pool, never changes. `pool` is the number of that pool (ConstantPool::number, never 0).
struct MemberShape {
  uint32_t pool;
  int32_t arguments;  // slots of the parameters of a method descriptor; -1 when it is none
  int32_t size;       // slots of a field of that descriptor; -1 for a missing or empty descriptor
  int32_t result;     // the slots of its result
};

// The shapes by pool index, for the pool of the class being generated. Entries of earlier pools
// are told apart by their number, so the table is never cleared; it grows with the pool's count
// (fitShapes), at most to the u2 range.
std::vector<MemberShape> memberShapes;

void fitShapes() {
  auto needed = static_cast<size_t>(currentPool.count) + 1;
  if (memberShapes.size() < needed) memberShapes.resize(std::max(needed, memberShapes.size() * 2));
}

// The kept shape of an index the pool has filled (an index past its count explains nothing).
MemberShape& shapeSlot(int32_t index) {
  return memberShapes[static_cast<size_t>(index)];
}

// A descriptor's shape as its text keeps it (Utf8Entry::stackShape) for the whole compile, as
// texts are shared by every pool: bit 0 set once read, the field size + 1 in bits 1-2, the result
// in bits 3-4, the parameters' slots + 1 from bit 8 (a text is far shorter than 2^24 bytes).
uint32_t descriptorShape(const Utf8Entry* descriptor) {
  uint32_t packed = descriptor->stackShape;
  if (packed != 0) return packed;
  int32_t size = -1;
  int32_t arguments = -1;
  int32_t result = 0;
  if (descriptor->length != 0) {
    uint8_t first = utf8EntryBytes(descriptor)[0];
    size = first == '[' ? 1 : typeSlots(first);
    int32_t parameters = 0;
    int32_t returned = 0;
    if (methodSlots(descriptor, &parameters, &returned)) {
      arguments = parameters;
      result = returned;
    }
  }
  packed = 1u | static_cast<uint32_t>(size + 1) << 1 | static_cast<uint32_t>(result) << 3 |
           static_cast<uint32_t>(arguments + 1) << 8;
  descriptor->stackShape = packed;
  return packed;
}

// The shape of the reference at `index`: a pool of 0 when the pool cannot explain it, as an index
// not yet filled may be filled later.
MemberShape readShape(int32_t index) {
  MemberShape unexplained{0, -1, -1, 0};
  const ConstantEntry* reference = poolSlot(index).constant;
  if (reference == nullptr) return unexplained;
  const ConstantEntry* nameAndType = poolSlot(static_cast<int32_t>(reference->second)).constant;
  if (nameAndType == nullptr) return unexplained;
  const Utf8Entry* descriptor = poolSlot(static_cast<int32_t>(nameAndType->second)).utf8;
  if (descriptor == nullptr) return unexplained;
  uint32_t packed = descriptorShape(descriptor);
  return MemberShape{currentPool.number, static_cast<int32_t>(packed >> 8) - 1,
                     static_cast<int32_t>((packed >> 1) & 3) - 1, static_cast<int32_t>((packed >> 3) & 3)};
}

MemberShape shapeAt(int32_t index) {
  if (index <= 0 || index > currentPool.count) return MemberShape{0, -1, -1, 0};
  MemberShape& kept = shapeSlot(index);
  if (kept.pool != currentPool.number) kept = readShape(index);
  return kept;
}

// Taking and leaving of the field and invoke instructions. An entry the pool cannot explain
// counts as leaving two words, so the depth errs high.
void memberStep(uint8_t op, int32_t index, int32_t* pops, int32_t* pushes) {
  MemberShape shape = shapeAt(index);
  if (shape.size < 0) {
    *pops = 0;
    *pushes = 2;
    return;
  }
  if (op <= OP_PUTFIELD) {
    int32_t size = shape.size;
    bool instance = op == OP_GETFIELD || op == OP_PUTFIELD;
    bool load = op == OP_GETSTATIC || op == OP_GETFIELD;
    *pops = (instance ? 1 : 0) + (load ? 0 : size);
    *pushes = load ? size : 0;
    return;
  }
  if (shape.arguments < 0) {
    *pops = 0;
    *pushes = 2;
    return;
  }
  *pops = shape.arguments + (op == OP_INVOKESTATIC ? 0 : 1);
  *pushes = shape.result;
}

// How the walk treats each opcode.
enum StepKind : uint8_t {
  STEP_NONE,    // no instruction: the path ends
  STEP_PLAIN,   // length and effect by the opcode alone, and control goes on to the next one
  STEP_MEMBER,  // field and invoke instructions: the effect by the descriptor
  STEP_BRANCH,  // conditional jumps: the target and the next instruction
  STEP_GOTO,
  STEP_GOTO_W,
  STEP_JSR,
  STEP_JSR_W,
  STEP_END,  // returns, ret, athrow
  STEP_TABLESWITCH,
  STEP_LOOKUPSWITCH,
  STEP_WIDE,
  STEP_MULTIANEWARRAY,
  STEP_OTHER,  // length and effect by the opcode, and control goes on, checked as the others are
};

struct OpStep {
  uint8_t kind;
  int8_t length;
  int8_t pops;
  int8_t pushes;
};

bool isPlain(int32_t op) {
  if (op > LAST_OPCODE || op == 186 || instructionLengths[op] <= 0) return false;
  if (op >= OP_IFEQ && op <= OP_RETURN) return false;  // the jumps, switches and returns
  if (op >= OP_GETSTATIC && op <= OP_INVOKEINTERFACE) return false;
  switch (op) {
    case OP_ATHROW:
    case OP_WIDE:
    case OP_MULTIANEWARRAY:
    case OP_IFNULL:
    case OP_IFNONNULL:
    case OP_GOTO_W:
    case OP_JSR_W:
      return false;
    default:
      return opcodePops[op] >= 0 && opcodePushes[op] >= 0;
  }
}

uint8_t stepKind(int32_t op) {
  if (op > LAST_OPCODE || op == 186) return STEP_NONE;
  if (isPlain(op)) return STEP_PLAIN;
  if (op >= OP_GETSTATIC && op <= OP_INVOKEINTERFACE) return STEP_MEMBER;
  if ((op >= OP_IFEQ && op <= OP_IF_ACMPNE) || op == OP_IFNULL || op == OP_IFNONNULL) return STEP_BRANCH;
  switch (op) {
    case OP_GOTO:
      return STEP_GOTO;
    case OP_GOTO_W:
      return STEP_GOTO_W;
    case OP_JSR:
      return STEP_JSR;
    case OP_JSR_W:
      return STEP_JSR_W;
    case OP_TABLESWITCH:
      return STEP_TABLESWITCH;
    case OP_LOOKUPSWITCH:
      return STEP_LOOKUPSWITCH;
    case OP_WIDE:
      return STEP_WIDE;
    case OP_MULTIANEWARRAY:
      return STEP_MULTIANEWARRAY;
    case OP_RET:
    case OP_IRETURN:
    case OP_LRETURN:
    case OP_FRETURN:
    case OP_DRETURN:
    case OP_ARETURN:
    case OP_RETURN:
    case OP_ATHROW:
      return STEP_END;
    default:
      return STEP_OTHER;
  }
}

struct OpSteps {
  OpStep at[256];
  OpSteps() : at{} {
    for (int32_t op = 0; op < 256; op++)
      at[op] = OpStep{stepKind(op), instructionLengths[op], opcodePops[op], opcodePushes[op]};
  }
};

const OpSteps opSteps;

class DepthWalk {
 public:
  // The depths live in the generation arena, which the class's generation empties.
  DepthWalk(const uint8_t* code, int32_t length)
      : code_(code),
        length_(length),
        depthAt_(static_cast<int32_t*>(arenaAllocUncleared(&global.genArena, sizeof(int32_t) * length))) {
    std::fill(depthAt_, depthAt_ + length, -1);
  }

  // An entry of the walk: the code's start, a handler.
  void start(int32_t pc, int32_t depth) {
    if (pc < 0 || pc >= length_) return;
    if (depth > maximum_) maximum_ = depth;
    enqueue(pc, depth);
  }

  int32_t run() {
    // Each offset is walked again only when a larger depth reaches it; the budget (a step per
    // instruction walked) ends the walk of code whose depths never settle.
    while (!work_.empty() && budget_-- > 0) {
      int32_t pc = work_.top();
      work_.pop();
      walk(pc, depthAt_[pc]);
    }
    return maximum_;
  }

 private:
  // `pc` to be walked from with `depth`, when that is larger than what reached it before. The
  // depth counts in the maximum already.
  void enqueue(int32_t pc, int32_t depth) {
    if (pc < 0 || pc >= length_) return;
    if (depth > DEPTH_CAP) depth = DEPTH_CAP;
    if (depthAt_[pc] >= depth) return;
    depthAt_[pc] = depth;
    work_.push(pc);
  }

  // Straight on from `pc` while the next instruction is reached at a larger depth than before:
  // the walk a work list would make, taking the next instruction last pushed and first popped,
  // without the list. The state the loop changes is kept in locals, which the stores of the
  // work list could otherwise alias.
  void walk(int32_t pc, int32_t depth) {
    const uint8_t* code = code_;
    int32_t length = length_;
    int32_t* depthAt = depthAt_;
    int32_t maximum = maximum_;
    int64_t budget = budget_;
    for (;;) {
      const OpStep& s = opSteps.at[code[pc]];
      int32_t next = pc + s.length;
      int32_t after;
      if (s.kind == STEP_PLAIN) {
        if (next > length) break;
        after = depth - s.pops;
        if (after < 0) after = 0;
        after += s.pushes;
        if (after > DEPTH_CAP) after = DEPTH_CAP;
        if (after > maximum) maximum = after;
      } else if (!special(pc, depth, &next, &after, &maximum)) {
        break;
      }
      if (next >= length || depthAt[next] >= after) break;
      depthAt[next] = after;
      if (budget-- <= 0) break;
      pc = next;
      depth = after;
    }
    maximum_ = maximum;
    budget_ = budget;
  }

  bool has(int32_t pc, int32_t bytes) const { return pc >= 0 && bytes >= 0 && pc + bytes <= length_; }

  // An instruction other than a plain one at `pc`, reached with `depth`, with the depth it leaves
  // counted in `maximum`; true with `next` and `after` set when control goes on to the next
  // instruction with that depth.
  bool special(int32_t pc, int32_t depth, int32_t* next, int32_t* after, int32_t* maximum) {
    uint8_t op = code_[pc];
    const OpStep& s = opSteps.at[op];
    int32_t length = s.length;
    int32_t pops = s.pops;
    int32_t pushes = s.pushes;
    switch (s.kind) {
      case STEP_NONE:
        return false;
      case STEP_TABLESWITCH:
      case STEP_LOOKUPSWITCH:
        switchTargets(pc, depth - 1 < 0 ? 0 : depth - 1, op == OP_TABLESWITCH);
        return false;
      case STEP_WIDE: {
        if (!has(pc, 2)) return false;
        uint8_t widened = code_[pc + 1];
        if (widened == OP_IINC) {
          length = 6;
          pops = 0;
          pushes = 0;
        } else if (widened >= OP_ILOAD && widened <= OP_ALOAD) {
          length = 4;
          pops = 0;
          pushes = opcodePushes[widened];
        } else if (widened >= OP_ISTORE && widened <= OP_ASTORE) {
          length = 4;
          pops = opcodePops[widened];
          pushes = 0;
        } else {
          return false;  // wide ret ends the path, as does what is no instruction
        }
        break;
      }
      case STEP_MEMBER:
        if (!has(pc, length)) return false;
        memberStep(op, (code_[pc + 1] << 8) | code_[pc + 2], &pops, &pushes);
        break;
      case STEP_MULTIANEWARRAY:
        if (!has(pc, length)) return false;
        pops = code_[pc + 3];
        break;
      default:
        break;
    }
    if (!has(pc, length)) return false;
    int32_t left = depth - pops;
    if (left < 0) left = 0;
    left += pushes;
    if (left > DEPTH_CAP) left = DEPTH_CAP;
    if (left > *maximum) *maximum = left;
    *after = left;
    *next = pc + length;
    switch (s.kind) {
      case STEP_GOTO:
        enqueue(pc + readS2(code_ + pc + 1), left);
        return false;
      case STEP_GOTO_W:
        enqueue(pc + readS4(code_ + pc + 1), left);
        return false;
      case STEP_JSR:
      case STEP_JSR_W:
        // The subroutine leaves the stack as it found it.
        enqueue(pc + (s.kind == STEP_JSR ? readS2(code_ + pc + 1) : readS4(code_ + pc + 1)), left);
        *after = depth;
        return true;
      case STEP_END:
        return false;
      case STEP_BRANCH:
        enqueue(pc + readS2(code_ + pc + 1), left);
        return true;
      default:
        return true;
    }
  }

  void switchTargets(int32_t pc, int32_t after, bool table) {
    int32_t base = pc + 1 + (4 - (pc + 1) % 4) % 4;
    if (!has(base, 12)) return;
    enqueue(pc + readS4(code_ + base), after);
    if (table) {
      int64_t low = readS4(code_ + base + 4);
      int64_t high = readS4(code_ + base + 8);
      int64_t count = high - low + 1;
      if (count < 0 || !has(base + 12, 0) || count > (length_ - base - 12) / 4) return;
      for (int64_t i = 0; i < count; i++) enqueue(pc + readS4(code_ + base + 12 + 4 * i), after);
    } else {
      int64_t pairs = readS4(code_ + base + 4);
      if (pairs < 0 || pairs > (length_ - base - 8) / 8) return;
      for (int64_t i = 0; i < pairs; i++) enqueue(pc + readS4(code_ + base + 8 + 8 * i + 4), after);
    }
  }

  const uint8_t* code_;
  int32_t length_;
  int32_t* depthAt_;
  FrameStack<int32_t, 64> work_;
  int32_t maximum_ = 0;
  int64_t budget_ = 16 * static_cast<int64_t>(length_) + 1024;
};

}  // namespace

int32_t codeStackDepth(const uint8_t* code, int32_t length, const ExceptionRegion* regions) {
  if (code == nullptr || length <= 0) return 0;
  fitShapes();
  DepthWalk walk(code, length);
  walk.start(0, 0);
  for (const ExceptionRegion* r = regions; r != nullptr; r = r->next)
    if (labelOffset(r->end) > labelOffset(r->start)) walk.start(labelOffset(r->handler), 1);
  return walk.run();
}
