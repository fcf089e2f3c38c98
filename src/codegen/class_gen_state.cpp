// The class-generation state and the three moves it makes as a whole (the operand-stack
// bookkeeping is inline in the header).
#include "codegen/class_gen_state.h"

#include <cstring>
#include <type_traits>

#include "semantic/class_records.h"
#include "support/arena.h"
#include "support/global.h"

static_assert(std::is_trivially_copyable_v<ClassGenState>, "the state is copied whole");

ClassGenState classGen;
MethodCode& methodCode = classGen.code;

void beginClassGenState(ClassDef* cls) {
  std::memset(static_cast<void*>(&classGen), 0, sizeof classGen);
  classGen.cls = cls;
  initConstantPool();
  newOutputBuffer(&classGen.body);
}

void keepClassGenState(ClassDef* cls) {
  auto* kept = arenaNew<ClassGenState>(&global.genArena);
  std::memcpy(static_cast<void*>(kept), &classGen, sizeof classGen);
  cls->savedGenState = kept;
}

void restoreClassGenState(const ClassDef* cls) {
  std::memcpy(static_cast<void*>(&classGen), cls->savedGenState, sizeof classGen);
}
