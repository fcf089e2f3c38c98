// Calls, creation, concatenation, class literals and outer instances. The argument lists of
// calls and the element lists of array initializers are left-nested O_ARG chains; initializers
// are taken apart without recursion, since generated code has initializers of many thousands
// of elements.
#include "codegen/call_code.h"

#include "codegen/access_method_generation.h"
#include "codegen/class_gen_state.h"
#include "codegen/constant_pool.h"
#include "codegen/descriptors.h"
#include "codegen/expression_code.h"
#include "codegen/method_code.h"
#include "codegen/opcodes.h"
#include "codegen/statement_code.h"
#include "semantic/access_methods.h"
#include "semantic/class_records.h"
#include "semantic/class_names.h"
#include "semantic/class_table.h"
#include "semantic/element_names.h"
#include "semantic/expression_nodes.h"
#include "semantic/type_records.h"
#include "semantic/type_relations.h"
#include "support/diagnostics.h"
#include "support/frame_stack.h"
#include "support/global.h"
#include "support/identifiers.h"
#include "support/parser_context.h"

namespace {

void invoke(uint8_t opcode, uint16_t reference) {
  emitByte(opcode);
  emitShort(reference);
}

// A null method writes nothing, not even the opcode, so a missing runtime member leaves no
// half-written instruction. Otherwise it is `invoke` with the member's method reference.
void invokeMember(uint8_t opcode, Member* method) {
  if (method == nullptr) return;
  invoke(opcode, addMethodRef(method));
}

// A private constructor reached from another class of its nest: its access constructor, with null
// for the tag parameter that tells the two apart.
void invokeAccessConstructor(Member* accessConstructor) {
  // The null is pushed after the real arguments, as the last argument the access constructor
  // takes. It is counted in the depth here, since `invoke` itself never changes the depth.
  emitByte(OP_ACONST_NULL);
  adjustStackDepth(1);
  invokeMember(OP_INVOKESPECIAL, accessConstructor);
}

// The operands or elements of one expression, in the frame of its generation.
using NodeList = FrameStack<ExprNode*, 16>;

// Swaps from both ends toward the middle. For a size of 5 it swaps (0,4) and (1,3) and leaves 2 in
// place. A list of 0 or 1 elements is left as it is, because i < j fails at once.
void reverseNodes(NodeList* list) {
  for (int32_t i = 0, j = list->size() - 1; i < j; i++, j--) {
    ExprNode* node = (*list)[i];
    (*list)[i] = (*list)[j];
    (*list)[j] = node;
  }
}

// The elements of a left-nested O_ARG chain, in source order.
void listElements(ExprNode* list, NodeList* out) {
  // The chain leans left: for a, b, c it is ARG(ARG(a,b),c). The walk collects c, then b, then the
  // final non-ARG node a, and reversing gives a, b, c. A loop instead of recursion keeps stack use
  // fixed for any length. A null right operand is skipped, and a null list gives an empty result.
  ExprNode* node = list;
  while (node != nullptr && node->op == O_ARG) {
    if (node->right != nullptr) out->push(node->right);
    node = node->left;
  }
  if (node != nullptr) out->push(node);
  reverseNodes(out);
}


// Maps a primitive type kind to the operand byte of newarray. 0 marks a kind that newarray cannot
// build, which genNewArrayOf reports as an error.
int32_t newarrayCode(int32_t kind) {
  switch (kind) {
    case TK_BOOLEAN:
      return 4;
    case TK_CHAR:
      return 5;
    case TK_FLOAT:
      return 6;
    case TK_DOUBLE:
      return 7;
    case TK_BYTE:
      return 8;
    case TK_SHORT:
      return 9;
    case TK_INT:
      return 10;
    case TK_LONG:
      return 11;
    default:
      return 0;
  }
}

// An array of `element`s whose length is on the stack.
void genNewArrayOf(const Type* element, const ExprNode* at) {
  // The length on the stack is replaced by the new array, so the depth is unchanged and not
  // adjusted. Class and array elements take anewarray with a class constant; primitive elements
  // take newarray with its type byte.
  switch (kindOf(element)) {
    case TK_CLASS:
      emitByte(OP_ANEWARRAY);
      emitShort(addClass(classOfType(element)));
      return;
    case TK_ARRAY:
      emitByte(OP_ANEWARRAY);
      emitShort(addArrayClass(element));
      return;
    default: {
      int32_t code = newarrayCode(kindOf(element));
      if (code == 0) {
        codegenError(at, "no tree gen for new array");
        return;
      }
      emitByte(OP_NEWARRAY);
      emitByte(static_cast<uint32_t>(code));
      return;
    }
  }
}

// No qualifier, or a class name standing in one's place, means the receiver is an instance of the
// method's owner. That is this or an enclosing instance, as genThisOf finds it. Any other
// qualifier is evaluated for its value.
void genQualifier(ExprNode* qualifier, Member* method, const ExprNode* at) {
  if (qualifier == nullptr || qualifier->op == O_CLASSREF)
    genThisOf(method->owner, at);
  else
    genExpression(qualifier, true);
}

// The runtime members are looked up lazily, once per run. A null sbInitEmpty is the sign that they
// have not been looked up yet.
void ensureRuntimeMembers() {
  if (runtimeMembers.sbInitEmpty == nullptr) initStringBufferMethods();
}

// The operands of a concatenation chain (its left spine), in order.
void concatOperands(ExprNode* e, NodeList* out) {
  // Only the left operand continues the chain. A right operand is pushed whole, even if it is
  // itself a concatenation, and appendOperand generates it through genExpression. For (a+b)+c the
  // walk pushes c, b, a, and reversing gives a, b, c.
  ExprNode* node = e;
  while (node != nullptr && node->op == O_SCONCAT) {
    out->push(node->right);
    node = node->left;
  }
  out->push(node);
  reverseNodes(out);
}

// The null literal has no type to pick an append by. It is pushed and appended with a null type,
// which genAppendValue counts as one slot.
void appendOperand(ExprNode* operand) {
  if (operand == nullptr) return;
  if (operand->op == O_NULL) {
    emitByte(OP_ACONST_NULL);
    adjustStackDepth(1);
    genAppendValue(nullptr);
    return;
  }
  genExpression(operand, true);
  genAppendValue(operand->type);
}

}  // namespace

// Makes a null reference fail at this point without using it up. The value is duplicated, getClass
// is called on the copy, and the result is popped, so the original and the depth are as before.
// Non-class types, and a getClass that was not found, write nothing.
void genNullCheck(const ExprNode* node) {
  if (node == nullptr || kindOf(node->type) != TK_CLASS) return;
  ensureRuntimeMembers();
  if (runtimeMembers.objectGetClass == nullptr) return;
  emitByte(OP_DUP);
  adjustStackDepth(1);
  invokeMember(OP_INVOKEVIRTUAL, runtimeMembers.objectGetClass);
  emitByte(OP_POP);
  adjustStackDepth(-1);
}

// Returns true when genCall would evaluate a real qualifier. It then sets *qualifierWanted: an
// instance call needs the value as receiver, while a static call evaluates it only to be dropped.
// On false the out parameter is left untouched.
bool callGeneratesQualifierFirst(const ExprNode* e, bool* qualifierWanted) {
  const Member* m = e->member;
  const ExprNode* q = e->left;
  // A call through super may report before any code; its qualifier is no chain anyway.
  if (m == nullptr || q == nullptr || q->op == O_CLASSREF || q->op == O_SUPER) return false;
  *qualifierWanted = (m->modifiers & M_STATIC) == 0;
  return true;
}

// A super call to an abstract method has no body to run, so it is reported. Only a super qualifier
// leads to the check.
void checkSuperCallTarget(const ExprNode* e) {
  const Member* m = e->member;
  if (m != nullptr && (m->modifiers & M_ABSTRACT) != 0 && e->left != nullptr && e->left->op == O_SUPER)
    errorAt(e->line, exprColumn(e), "abs.meth.call", methodToString(m));
}

namespace {

// The class or one of its superclasses is `owner` or implements it.
bool hasMembersOf(ClassDef* cls, ClassDef* owner) {
  // Walks the superclass chain. An interface owner also matches a class whose interfaces extend
  // it.
  for (ClassDef* c = cls; c != nullptr; c = superclassOf(c))
    if (c == owner || (owner->kind == CLASS_KIND_INTERFACE && extendsInterface(c->interfaces, owner))) return true;
  return false;
}

}  // namespace

// Returns the class to name in the member reference when the owner is not accessible from the
// class being generated. Null means the owner itself is named.
ClassDef* referenceClassOf(const ExprNode* use) {
  const Member* member = use->member;
  ClassDef* from = classGen.cls;
  if (member == nullptr || member->owner == nullptr || from == nullptr || isClassAccessible(from, member->owner))
    return nullptr;
  const ExprNode* q = use->left;
  if (use->op == O_ID && q == nullptr && use->classDef != nullptr) return use->classDef;
  // A static method's qualifier became the declaring class, which no written name here can be:
  // the name or this it replaced says the class.
  if (q != nullptr && q->op == O_CLASSREF && q->classDef == member->owner)
    q = use->savedQualifier != nullptr && use->savedQualifier->type != nullptr ? use->savedQualifier : nullptr;
  // With no qualifier, the member is inherited. The innermost class, going outward from the
  // current one, that has the owner's members is named.
  if (q == nullptr) {
    for (ClassDef* c = from; c != nullptr; c = c->outer)
      if (hasMembersOf(c, member->owner)) return c;
    return nullptr;
  }
  if (q->op == O_CLASSREF) return q->classDef;
  if (q->op == O_SUPER) return superclassOf(q->classDef);
  if (q->type != nullptr && q->type->kind == TK_CLASS && q->type->classRef != nullptr) return q->type->classRef->resolved;
  return nullptr;
}

// d0 is the depth before the qualifier and the arguments. qualifierDone means the caller has
// already pushed the receiver, as callGeneratesQualifierFirst lets it.
void genCall(ExprNode* e, bool wanted, int32_t d0, bool qualifierDone) {
  Member* m = e->member;
  if (m == nullptr) return;
  ExprNode* q = e->left;
  bool isStatic = (m->modifiers & M_STATIC) != 0;
  bool superCall = q != nullptr && q->op == O_SUPER;
  ClassDef* through = referenceClassOf(e);
  ClassDef* owner = through != nullptr ? through : m->owner;
  // Interface instance calls use invokeinterface. After the index come the parameter slot count
  // and a zero byte.
  if (owner != nullptr && owner->kind == CLASS_KIND_INTERFACE && !superCall && !isStatic) {
    if (!qualifierDone) genQualifier(q, m, e);
    genExpression(e->list, true);
    emitByte(OP_INVOKEINTERFACE);
    emitShort(addInterfaceMethodRef(m, through));
    emitByte(static_cast<uint32_t>(countParameterSlots(m)));
    emitByte(0);
  } else {
    if (superCall) checkSuperCallTarget(e);
    // A static method's qualifier is evaluated only when it is an expression, and its value is not
    // kept.
    if (!qualifierDone && isStatic) {
      if (q != nullptr && q->op != O_CLASSREF) genExpression(q, false);
    } else if (!qualifierDone) {
      genQualifier(q, m, e);
    }
    genExpression(e->list, true);
    // A super call naming another class goes through an accessor hosted by that class. Every other
    // call asks accessMethodFor, which gives null when no access method is needed.
    Member* accessor = superCall && !isStatic && q->classDef != nullptr && q->classDef != classGen.cls
                           ? findHostedAccessor(q->classDef, m, true)
                           : accessMethodFor(m, q);
    if (accessor != nullptr && m->kind == MK_CONSTRUCTOR) {
      invokeAccessConstructor(accessor);
    } else if (accessor != nullptr) {
      invokeMember(OP_INVOKESTATIC, accessor);
    } else {
      // Static and class-qualified calls use invokestatic. Super calls, constructors and private
      // methods use invokespecial. Any other method uses invokevirtual.
      uint8_t opcode;
      if (isStatic || (q != nullptr && q->op == O_CLASSREF))
        opcode = OP_INVOKESTATIC;
      else if (superCall)
        opcode = OP_INVOKESPECIAL;
      else if (m->kind == MK_METHOD && (m->modifiers & M_PRIVATE) == 0)
        opcode = OP_INVOKEVIRTUAL;
      else
        opcode = OP_INVOKESPECIAL;
      invoke(opcode, addMethodRef(m, through));
    }
  }
  foldStackDepth();
  const Type* result = m->kind == MK_METHOD ? m->type : &voidType;
  // The depth is set outright to d0 plus the result's slots, so the arguments' pushes need no
  // separate pops. For example, a long result at d0 = 3 leaves 5, and a void call leaves 3.
  classGen.stackDepth = d0 + stackSlots(result);
  foldStackDepth();
  if (!wanted) genPop(stackSlots(result));
}

// The initializer's own array type wins over the one passed in. A nested initializer gets the
// outer one's element type.
void genArrayInitializer(ExprNode* init, const Type* arrayType, bool wanted) {
  const Type* type = init->type != nullptr && init->type->kind == TK_ARRAY ? init->type : arrayType;
  if (type == nullptr || type->kind != TK_ARRAY) {
    codegenError(init, "no tree gen for new array");
    return;
  }
  const Type* element = type->element;
  NodeList elements;
  listElements(init->left, &elements);
  int32_t d0 = classGen.stackDepth;
  genIntConstant(elements.size());
  genNewArrayOf(element, init);
  uint8_t store = arrayStoreOpcode(kindOf(element));
  // Each element is written as: dup the array, push the index, push the value, store. The depth
  // then goes back to d0 + 1, with only the array left.
  for (int32_t i = 0; i < elements.size(); i++) {
    emitByte(OP_DUP);
    adjustStackDepth(1);
    genIntConstant(i);
    ExprNode* value = elements[i];
    // Nested initializers recurse, so the recursion depth follows the nesting, not the element
    // count.
    if (value->op == O_AINIT)
      genArrayInitializer(value, element, true);
    else
      genExpression(value, true);
    emitByte(store);
    classGen.stackDepth = d0 + 1;
  }
  if (!wanted) {
    emitByte(OP_POP);
    adjustStackDepth(-1);
  }
}

void genNew(ExprNode* e, bool wanted) {
  const Type* type = e->type != nullptr && e->type->kind != TK_ERROR ? e->type : e->operandType;
  int32_t d0 = classGen.stackDepth;
  if (kindOf(type) == TK_CLASS) {
    Member* constructor = e->member;
    emitByte(OP_NEW);
    emitShort(addClass(classOfType(type)));
    adjustStackDepth(1);
    // invokespecial uses up one reference, so the dup keeps one for the caller. Without wanted,
    // the constructor takes the only copy.
    if (wanted) {
      emitByte(OP_DUP);
      adjustStackDepth(1);
    }
    genExpression(e->list, true);
    if (Member* accessor = accessMethodFor(constructor, nullptr))
      invokeAccessConstructor(accessor);
    else
      invokeMember(OP_INVOKESPECIAL, constructor);
    foldStackDepth();
    classGen.stackDepth = d0 + (wanted ? 1 : 0);
    return;
  }
  if (kindOf(type) != TK_ARRAY) {
    codegenError(e, "no tree gen for new array");
    return;
  }
  if (e->list != nullptr && e->list->op == O_AINIT) {
    genArrayInitializer(e->list, type, wanted);
    return;
  }
  // Every dimension is counted, but only those with a size push it. For new int[3][4][], entries
  // is 3 and given is 2.
  int32_t entries = 0;
  int32_t given = 0;
  for (ArrayDimension* d = e->dimensions; d != nullptr; d = d->next) {
    entries++;
    if (d->size != nullptr) {
      genExpression(d->size, true);
      given++;
    }
  }
  // multianewarray takes the count of given sizes in one byte, which is why more than 255 is
  // reported.
  if (entries > 1) {
    if (given > 255) errorAt(e->line, exprColumn(e), "exceeded.max.dimensions");
    emitByte(OP_MULTIANEWARRAY);
    emitShort(addArrayClass(type));
    emitByte(static_cast<uint32_t>(given & 0xFF));
  } else {
    genNewArrayOf(type->element, e);
  }
  foldStackDepth();
  classGen.stackDepth = d0 + 1;
  if (!wanted) {
    emitByte(OP_POP);
    adjustStackDepth(-1);
  }
}

void genNewStringBuffer() {
  ensureRuntimeMembers();
  emitByte(OP_NEW);
  emitShort(addClass(stringBufferClass()));
  emitByte(OP_DUP);
  adjustStackDepth(2);
  invokeMember(OP_INVOKESPECIAL, runtimeMembers.sbInitEmpty);
  adjustStackDepth(-1);
}

// The buffer and the value are on the stack, and append leaves the buffer. The depth therefore
// drops by the value's slots: 2 for long and double, 1 otherwise. byte and short go through the
// int overload.
void genAppendValue(const Type* type) {
  ensureRuntimeMembers();
  const RuntimeMembers& r = runtimeMembers;
  Member* append;
  switch (kindOf(type)) {
    case TK_BOOLEAN:
      append = r.sbAppendBoolean;
      break;
    case TK_CHAR:
      append = r.sbAppendChar;
      break;
    case TK_BYTE:
    case TK_SHORT:
    case TK_INT:
      append = r.sbAppendInt;
      break;
    case TK_LONG:
      append = r.sbAppendLong;
      break;
    case TK_FLOAT:
      append = r.sbAppendFloat;
      break;
    case TK_DOUBLE:
      append = r.sbAppendDouble;
      break;
    case TK_ARRAY:
      // Java converts every array, char[] too, by its toString: append(char[]) would add the
      // characters instead.
      append = r.sbAppendObject;
      break;
    case TK_CLASS:
      append = isStringType(type) ? r.sbAppendString : r.sbAppendObject;
      break;
    default:
      append = r.sbAppendObject;
      break;
  }
  invokeMember(OP_INVOKEVIRTUAL, append);
  adjustStackDepth(-stackSlots(type == nullptr ? &intType : type));
}

// Appends every operand to a buffer already on the stack. The caller makes the buffer and ends
// with genBufferToString.
void genAppends(ExprNode* operands) {
  NodeList list;
  concatOperands(operands, &list);
  for (int32_t i = 0; i < list.size(); i++) appendOperand(list[i]);
}

void genBufferToString() {
  ensureRuntimeMembers();
  invokeMember(OP_INVOKEVIRTUAL, runtimeMembers.sbToString);
}

void genStringConcat(ExprNode* e, bool wanted) {
  ensureRuntimeMembers();
  NodeList operands;
  concatOperands(e, &operands);
  int32_t d0 = classGen.stackDepth;
  emitByte(OP_NEW);
  emitShort(addClass(stringBufferClass()));
  emitByte(OP_DUP);
  adjustStackDepth(2);
  int32_t start = 0;
  ExprNode* first = operands.empty() ? nullptr : operands[0];
  // A leading String operand seeds the constructor in place of a first append, so the loop starts
  // at 1. A null literal never takes this path.
  if (first != nullptr && first->op != O_NULL && isStringType(first->type)) {
    genExpression(first, true);
    // A String variable may hold null, which the buffer's constructor refuses.
    if (first->op != O_STRING) invokeMember(OP_INVOKESTATIC, runtimeMembers.stringValueOfObject);
    invokeMember(OP_INVOKESPECIAL, runtimeMembers.sbInitString);
    start = 1;
  } else {
    invokeMember(OP_INVOKESPECIAL, runtimeMembers.sbInitEmpty);
  }
  // Once the constructor has run, only the buffer is left, and each append brings the depth back
  // to d0 + 1.
  classGen.stackDepth = d0 + 1;
  for (int32_t i = start; i < operands.size(); i++) {
    appendOperand(operands[i]);
    classGen.stackDepth = d0 + 1;
  }
  genBufferToString();
  if (!wanted) {
    emitByte(OP_POP);
    adjustStackDepth(-1);
  }
}

void genClassLiteral(ExprNode* e, bool wanted) {
  ensureRuntimeMembers();
  const Type* type = e->operandType;
  int32_t kind = kindOf(type);
  // Class and array types load their name as a string constant and pass it to classForName. Array
  // names are descriptors with '.' as separator. Primitive types read the static field that
  // primitiveTypeField gives.
  if (kind == TK_CLASS || kind == TK_ARRAY) {
    uint16_t text;
    if (kind == TK_CLASS) {
      text = addLastingUtf8(dottedClassName(classOfType(type)));
    } else {
      prepareDescriptorNames(type);
      resetNameBuffer();
      appendTypeDescriptor(type, '.');
      text = addUtf8Chars(global.nameBuffer, global.nameLength, 2);
    }
    emitLdc(addString(text));
    adjustStackDepth(1);
    invokeMember(OP_INVOKESTATIC, runtimeMembers.classForName);
  } else {
    Member* field = primitiveTypeField(kind);
    if (field == nullptr) {
      codegenError(e, "no tree gen");
      return;
    }
    emitByte(OP_GETSTATIC);
    emitShort(addFieldRef(field));
    adjustStackDepth(1);
  }
  if (!wanted) {
    emitByte(OP_POP);
    adjustStackDepth(-1);
  }
}

namespace {

// Local 0 holds this in an instance method.
void genReceiver() {
  emitByte(OP_ALOAD_0);
  adjustStackDepth(1);
}

// The instance of `found`, a class around the class being generated, through the outer-instance
// fields of every class on the way.
void genOuterChain(ClassDef* found, const ExprNode* at) {
  // Starts from the current class's outer-instance field and follows one outerThisField per
  // enclosing class until found. For C inside B inside A, with found A, C's field gives B and B's
  // field gives A.
  ClassDef* current = classGen.cls;
  auto fail = [&] {
    errorAt(at != nullptr ? at->line : 0, at != nullptr ? exprColumn(at) : 0, "invalid.this.selector");
  };
  // A static class, or one with no outer-instance field, has no outer instance. The error is
  // reported and this is pushed, so one value is still on the stack.
  if (found == nullptr || (current->flags & CF_STATIC) != 0 || current->outerThisField == nullptr) {
    fail();
    genReceiver();
    return;
  }
  // Inside a constructor the outer instance is its synthetic parameter, which holds it before
  // the field is assigned.
  Member* method = global.ctx.currentMethod;
  const Parameter* outerParameter = nullptr;
  if (method != nullptr && method->kind == MK_CONSTRUCTOR && method->owner == current)
    for (const Parameter* p = method->parameters; p != nullptr && outerParameter == nullptr; p = p->next)
      if ((p->modifiers & M_SYNTHETIC) != 0 && p->capturedField == current->outerThisField && p->variable != nullptr &&
          p->variable->slot >= 0)
        outerParameter = p;
  if (outerParameter != nullptr) {
    genLoadLocal(outerParameter->variable);
  } else {
    genReceiver();
    emitByte(OP_GETFIELD);
    emitShort(addFieldRef(current->outerThisField));
  }
  for (ClassDef* step = current->outer; step != found; step = step->outer) {
    if (step == nullptr || (step->flags & CF_STATIC) != 0 || step->outerThisField == nullptr) {
      fail();
      return;
    }
    emitByte(OP_GETFIELD);
    emitShort(addFieldRef(step->outerThisField));
  }
}

}  // namespace

// The current class, or any subclass of cls, needs only this. Otherwise the innermost enclosing
// class that is cls or a subclass of it is reached through the outer chain; if none is,
// genOuterChain reports it.
void genThisOf(ClassDef* cls, const ExprNode* at) {
  ClassDef* current = classGen.cls;
  if (cls == nullptr || current == nullptr || cls == current || isSubclassOf(current, cls)) {
    genReceiver();
    return;
  }
  ClassDef* found = nullptr;
  for (ClassDef* e = current->outer; e != nullptr && found == nullptr; e = e->outer)
    if (e == cls || isSubclassOf(e, cls)) found = e;
  genOuterChain(found, at);
}

// An enclosing class that is exactly cls wins, even over the current class being a subclass of
// cls. Only when no enclosing class equals cls does genThisOf's subclass rule apply.
void genEnclosingInstance(ClassDef* cls, const ExprNode* at) {
  ClassDef* current = classGen.cls;
  if (cls == nullptr || current == nullptr || cls == current) {
    genReceiver();
    return;
  }
  for (ClassDef* e = current->outer; e != nullptr; e = e->outer) {
    if (e == cls) {
      genOuterChain(e, at);
      return;
    }
  }
  genThisOf(cls, at);
}
