// Class references, type records and the constructors of member records. Class and array types
// are made in the current arena, so two class types of one class are different records: compare
// them through their references' resolved classes.
#include "semantic/type_records.h"

#include <cstring>

#include "semantic/class_lookup.h"
#include "semantic/class_names.h"
#include "semantic/class_reader.h"
#include "semantic/class_table.h"
#include "semantic/declaration_checks.h"
#include "semantic/element_names.h"
#include "support/arena.h"
#include "support/diagnostics.h"
#include "support/global.h"
#include "support/identifiers.h"
#include "support/linked_lists.h"
#include "support/parser_context.h"
#include "syntax/scanner.h"
#include "syntax/scopes.h"

// Each fixed kind has one shared record, and fixedType and isPrimitiveType identify these by
// address, so another record of kind TK_INT built elsewhere does not count as primitive.
Type errorType{TK_ERROR, nullptr, nullptr};
Type voidType{TK_VOID, nullptr, nullptr};
Type booleanType{TK_BOOLEAN, nullptr, nullptr};
Type charType{TK_CHAR, nullptr, nullptr};
Type byteType{TK_BYTE, nullptr, nullptr};
Type shortType{TK_SHORT, nullptr, nullptr};
Type intType{TK_INT, nullptr, nullptr};
Type longType{TK_LONG, nullptr, nullptr};
Type floatType{TK_FLOAT, nullptr, nullptr};
Type doubleType{TK_DOUBLE, nullptr, nullptr};
Type classNameType{TK_CLASS_NAME, nullptr, nullptr};

// The units are stored in a tail right after the record, for example 3 units take 6 extra bytes;
// the copy is skipped for a zero length, so a null units pointer is then never read.
StringValue* newStringValue(Arena* arena, const uint16_t* units, int32_t length) {
  auto* value = arenaNewWithTail<StringValue>(arena, sizeof(uint16_t) * length);
  value->length = length;
  if (length > 0) std::memcpy(const_cast<uint16_t*>(stringValueChars(value)), units, sizeof(uint16_t) * length);
  return value;
}

// Only the primitive and void letters map to a type; any other letter, a class or array letter
// included, gives nullptr for the caller to handle.
Type* descriptorLetterType(char letter) {
  switch (letter) {
    case 'B': return &byteType;
    case 'C': return &charType;
    case 'D': return &doubleType;
    case 'F': return &floatType;
    case 'I': return &intType;
    case 'J': return &longType;
    case 'S': return &shortType;
    case 'V': return &voidType;
    case 'Z': return &booleanType;
    default: return nullptr;
  }
}

Type* fixedType(int32_t kind) {
  // The table is indexed by kind value, so its order must follow the TK_ numbering; entries 1 and
  // 11 are null, and those kinds, like any kind outside 0..TK_CLASS_NAME, have no shared record.
  static Type* const fixed[] = {&errorType, nullptr,     &voidType,  &booleanType, &charType,     &byteType,
                                &shortType, &intType,    &longType,  &floatType,   &doubleType,   nullptr,
                                &classNameType};
  return kind >= 0 && kind <= TK_CLASS_NAME ? fixed[kind] : nullptr;
}

bool isPrimitiveType(const Type* type) {
  // The range starts at TK_VOID, so the shared void record passes this test too.
  return type != nullptr && type->kind >= TK_VOID && type->kind <= TK_DOUBLE && type == fixedType(type->kind);
}

int32_t countParameterSlots(const Member* method) {
  // The receiver takes one slot unless the method is static, and each parameter then adds its
  // slotSize; an instance method (long, int) gets 1 + slotSize(long) + slotSize(int).
  int32_t slots = (method->modifiers & M_STATIC) != 0 ? 0 : 1;
  for (const Parameter* p = method->parameters; p != nullptr; p = p->next) slots += slotSize(p->type);
  return slots;
}

ClassRef* newClassRefHere(Package* package, Identifier* name, ClassDef* context, int32_t line, int32_t column) {
  return newClassRefIn(global.currentArena, package, name, nullptr, 0, context, line, column);
}

bool refReachesClass(const ClassRef* ref, const ClassDef* cls) {
  // A chain may run in a circle before the circularity check has seen it. The walk remembers the
  // class it reached at each power-of-two step and ends when it meets that class again, so a
  // circle ends it within twice its length and no chain, however long, is cut short.
  const ClassDef* remembered = nullptr;
  int64_t stretch = 1;
  int64_t steps = 0;
  // Only refs already resolved are followed, so an unresolved superclass ends the walk with false.
  // For a circle A to B to A that does not hold cls, A is remembered after the first step, B
  // passes, and meeting A again returns false.
  for (const ClassRef* r = ref; r != nullptr && r->resolved != nullptr; r = r->resolved->superclass) {
    const ClassDef* reached = r->resolved;
    if (reached == cls) return true;
    if (reached == remembered) return false;
    if (++steps == stretch) {
      remembered = reached;
      stretch *= 2;
      steps = 0;
    }
  }
  return false;
}

bool isClassType(const Type* type, const ClassDef* cls) {
  // True when the type's class is cls or reaches it through resolved superclasses.
  return type != nullptr && type->kind == TK_CLASS && refReachesClass(type->classRef, cls);
}

ClassDef* classOfType(const Type* type) {
  // The ref is resolved on first use and the result is kept in it; if resolution leaves it null,
  // nullptr comes back.
  if (type == nullptr || type->kind != TK_CLASS || type->classRef == nullptr) return nullptr;
  if (type->classRef->resolved == nullptr) resolveRef(type->classRef);
  return type->classRef->resolved;
}

Type* newArrayType(Type* element) {
  // A void element is reported at the current token and replaced by errorType, so an array of void
  // is never built.
  if (element != nullptr && element->kind == TK_VOID) {
    errorAt(token().line, token().column, "void.array");
    element = &errorType;
  }
  // The record lives in the current arena and is freed with it.
  auto* type = currentNew<Type>();
  type->kind = TK_ARRAY;
  type->element = element;
  return type;
}

Type* newClassType(ClassRef* ref, Identifier* name, int32_t line, int32_t column) {
  // With no ref, a new one is made for the name, looked up from the enclosing class.
  if (ref == nullptr) ref = newClassRefHere(nullptr, name, global.ctx.enclosing, line, column);
  auto* type = currentNew<Type>();
  type->kind = TK_CLASS;
  type->classRef = ref;
  return type;
}

Member* newMemberOfKind(Arena* arena, int32_t kind) {
  // Cleared by a constant number of stores, not a call: class files make thousands.
  auto* m = static_cast<Member*>(arenaAllocUncleared(arena, sizeof(Member)));
  *m = Member{};
  m->kind = kind;
  // A slot of -1 marks a member that is not a local; the tree walks read slot < 0 as a field.
  m->slot = -1;
  return m;
}

Parameter* newParameter(Identifier* name, Type* type, uint16_t modifiers, int32_t line, int32_t column) {
  // Parameters always go in the main arena, whatever the current arena is.
  auto* parameter = static_cast<Parameter*>(arenaAllocUncleared(&global.mainArena, sizeof(Parameter)));
  *parameter = Parameter{};
  parameter->name = name;
  parameter->type = type;
  parameter->modifiers = modifiers;
  parameter->line = line;
  parameter->column = column;
  return parameter;
}

ThrowsEntry* newThrowsEntry(ClassRef* ref, int32_t line, int32_t column) {
  auto* entry = arenaNew<ThrowsEntry>(&global.mainArena);
  entry->classRef = ref;
  entry->line = line;
  entry->column = column;
  return entry;
}

Member* newMember(Identifier* name, int32_t line, int32_t column, uint16_t modifiers, Type* type, int32_t bodyOffset,
                  int32_t bodyLine, int32_t bodyColumn, ThrowsEntry* throwsList, Parameter* parameters) {
  // Every record made here starts as a method, and bodyOffset with its line and column locate the
  // body for later parsing.
  Member* m = newMemberOfKind(&global.mainArena, MK_METHOD);
  m->name = name;
  m->line = line;
  m->column = column;
  m->modifiers = modifiers;
  m->type = type;
  m->bodyOffset = bodyOffset;
  m->bodyLine = bodyLine;
  m->bodyColumn = bodyColumn;
  m->throwsList = throwsList;
  m->parameters = parameters;
  return m;
}

// A name that every host codeset spells byte for byte (nameBufferToNative).
// Found once per name and kept in its marks.
static bool plainName(Identifier* name) {
  if (name == nullptr) return false;
  // The result is worked out once, and both marks are set so the scan never repeats. A name
  // holding a unit of 0x80 or above, a backslash or a tilde is not plain.
  if ((name->marks & IDENTIFIER_PLAIN_KNOWN) == 0) {
    const uint16_t* characters = identifierChars(name);
    bool plain = true;
    for (int32_t i = 0; i < name->length && plain; i++)
      plain = characters[i] < 0x80 && characters[i] != '\\' && characters[i] != '~';
    name->marks |= IDENTIFIER_PLAIN_KNOWN | (plain ? IDENTIFIER_PLAIN : 0);
  }
  return (name->marks & IDENTIFIER_PLAIN) != 0;
}

Member* newVariable(uint16_t modifiers, Type* type, Identifier* name, bool inCurrentArena, int32_t line,
                    int32_t column) {
  // Making a name text is what warns of one the host's codeset cannot spell, which a name of
  // other characters than plain ASCII does here; a plain name is made text only for a report.
  const char* text = plainName(name) ? nullptr : identToString(name);
  // For a plain name the text is made only when a modifier error below needs it.
  auto nameText = [&] { return text != nullptr ? text : identToString(name); };
  if (modifiers & M_NATIVE) errorAt(line, column, "var.native", nameText());
  if (modifiers & M_SYNCHRONIZED) errorAt(line, column, "var.synchronized", nameText());
  if (modifiers & M_ABSTRACT) errorAt(line, column, "var.abstract", nameText());
  if (modifiers & M_STRICTFP) errorAt(line, column, "var.strictfp", nameText());
  ClassDef* enclosing = global.ctx.enclosing;
  // Transient is checked against static and final only for fields of an interface.
  if (enclosing != nullptr && enclosing->kind == CLASS_KIND_INTERFACE && (modifiers & M_TRANSIENT)) {
    if (modifiers & M_STATIC) errorAt(line, column, "var.static.transient");
    if (modifiers & M_FINAL) errorAt(line, column, "var.final.transient");
  }
  Member* v = newMemberOfKind(inCurrentArena ? global.currentArena : &global.mainArena, MK_VARIABLE);
  v->modifiers = modifiers;
  v->type = type;
  v->name = name;
  v->line = line;
  v->column = column;
  // Only members made in the current arena are checked as duplicate locals.
  if (inCurrentArena) checkDuplicateLocal(v);
  return v;
}

void appendToScope(Scope* scope, Member* member) {
  // The mark tells lookups that the name has a declaration in some scope; adding at the tail keeps
  // declaration order.
  if (member->name != nullptr) member->name->marks |= IDENTIFIER_IN_SCOPE;
  appendAtTail(&scope->first, &scope->last, member);
}

void restartScope(Scope* scope) {
  // The members are only unlinked, not freed; they stay in their arena.
  scope->first = nullptr;
  scope->last = nullptr;
  scope->names = nullptr;
}

Member* declareLocal(Type* type) {
  // The synthetic local lives in the temporary arena and gets slots only while a scope is open, so
  // otherwise it keeps slot -1; a null type takes one slot.
  Member* v = newMemberOfKind(&global.tempArena, MK_VARIABLE);
  v->modifiers = M_SYNTHETIC;
  v->owner = global.ctx.enclosing;
  v->type = type;
  if (global.ctx.scope != nullptr) {
    appendToScope(global.ctx.scope, v);
    v->slot = allocLocalSlots(type != nullptr ? slotsForKind(type->kind) : 1);
  }
  return v;
}

static Member* newInitializer(int32_t kind, int32_t offset, int32_t line, int32_t column) {
  // An initializer has no header of its own, so its body position is its declaration position.
  Member* m = newMemberOfKind(&global.mainArena, kind);
  m->line = line;
  m->column = column;
  m->bodyOffset = offset;
  m->bodyLine = line;
  m->bodyColumn = column;
  return m;
}

Member* newStaticInitializer(int32_t offset, int32_t line, int32_t column, int32_t) {
  // The last argument is unused.
  return newInitializer(MK_STATIC_INITIALIZER, offset, line, column);
}

Member* newInstanceInitializer(int32_t offset, int32_t line, int32_t column, int32_t) {
  // The last argument is unused.
  return newInitializer(MK_INSTANCE_INITIALIZER, offset, line, column);
}

Member* copyMember(const Member* member) {
  auto* copy = arenaNew<Member>(&global.mainArena);
  *copy = *member;
  // The links to the old list, owner, kept descriptor and pool entry are dropped so the copy can
  // join another class's members.
  copy->next = nullptr;
  copy->owner = nullptr;
  copy->keptDescriptor = nullptr;
  copy->refPool = 0;
  return copy;
}

Member* makeOuterThisField(Member* member, ClassDef* cls, int32_t line, int32_t column) {
  // A null member makes the outer-instance field itself, a field (slot < 0) makes a renamed copy
  // of that field, and a local (slot >= 0) makes a copy that keeps its name.
  bool localOrAnonymous = (cls->flags & CF_LOCAL) != 0;
  Member* field;
  if (member == nullptr) {
    field = newMemberOfKind(&global.mainArena, MK_VARIABLE);
    // Local and anonymous classes use 0 as the suffix; other classes use their depth.
    field->name = joinNames(nullptr, nullptr, "this", localOrAnonymous ? 0 : cls->depth);
    ClassDef* outer = cls->outer;
    ClassRef* ref = newClassRef(outer != nullptr ? outer->package : nullptr, outer != nullptr ? outer->name : nullptr,
                                outer, 0, cls, line, column);
    // newClassType allocates in the current arena, so the main arena is swapped in while the
    // field's type is made and then put back, letting the type last as long as the field.
    Arena* saved = global.currentArena;
    global.currentArena = &global.mainArena;
    field->type = newClassType(ref, ref->name, line, column);
    global.currentArena = saved;
    cls->outerThisField = field;
  } else if (member->slot < 0) {
    field = copyMember(member);
    field->name = joinNames(nullptr, member->name, nullptr, localOrAnonymous ? cls->classNumber - 1 : cls->depth);
  } else {
    field = copyMember(member);
  }
  field->kind = MK_VARIABLE;
  field->line = line;
  field->column = column;
  field->owner = cls;
  field->slot = -1;
  // Every such field is synthetic, final and private, with no constant value; original links back
  // to the member it copies.
  field->modifiers = M_SYNTHETIC | M_FINAL | M_PRIVATE;
  field->constantState = FIELD_CONSTANT_NONE;
  field->constantValue = nullptr;
  field->original = member;
  if (member != nullptr) {
    field->originalLine = member->line;
    field->originalColumn = member->column;
  }
  field->next = nullptr;
  // With the initializer flag cleared the copy counts as blank, which finalAssignmentAllowed reads
  // as having no initializer.
  field->variableFlags &= ~(VAR_HAS_INITIALIZER | VAR_CATCH_PARAMETER);
  return field;
}

void makeCapturedCopies(ClassDef* cls, Member* field) {
  Identifier* variable = field->original != nullptr ? field->original->name : field->name;
  // The name is built from "val" and the original variable's name, or the field's own name when
  // there is no original.
  Identifier* base = joinNames("val", variable, nullptr, -1);
  Identifier* name = base;
  // On a clash the base gets counter suffixes 1, 2 and so on, until no member of the class has
  // that name.
  for (int32_t counter = 1;;) {
    Member* clash = nullptr;
    for (Member* m = classMembers(cls); m != nullptr; m = m->next)
      if (m->name == name) clash = m;
    if (clash == nullptr) break;
    int32_t clashLine = clash->line != 0 ? clash->line : field->line;
    // A clash where both lines are zero means the copy was already added, so the field is left
    // out.
    if (clashLine == 0 && field->line == 0) return;  // already captured
    name = joinNames(nullptr, base, nullptr, counter++);
  }
  field->name = name;
  // The copy goes at the head of the class's member list.
  field->next = classMembers(cls);
  cls->members = field;
}
