// The leaves of expressions: typed literals, names and selections (resolved by name resolution),
// and the keywords this, null and super typed by the current class.
#include "semantic/primary_expressions.h"

#include "semantic/class_records.h"
#include "semantic/class_table.h"
#include "semantic/element_names.h"
#include "semantic/expression_nodes.h"
#include "semantic/java_arithmetic.h"
#include "semantic/name_resolution.h"
#include "semantic/type_records.h"
#include "support/diagnostics.h"
#include "support/global.h"
#include "syntax/scanner.h"

namespace {

// A class type of the class, in the current arena, named by its simple name at the position.
Type* boundClassType(ClassDef* cls, int32_t line, int32_t column) {
  // The reference is built in global.currentArena with cls already filled in as its resolved
  // class, so the resulting type is bound to that class without a later lookup.
  ClassRef* ref = newClassRefIn(global.currentArena, cls->package, cls->name, cls, 0, cls, line, column);
  return newClassType(ref, cls->name, line, column);
}

}  // namespace

ExprNode* makeIdentifier(Identifier* name, int32_t line, int32_t column) {
  ExprNode* node = newExprNode(O_ID, line, column);
  node->name = name;
  return node;
}

ExprNode* makeDot(ExprNode* qualifier, Identifier* name, int32_t line, int32_t column) {
  ExprNode* node = newExprNode(O_DOT, line, column);
  node->left = qualifier;
  node->name = name;
  return node;
}

ExprNode* makeFieldAccess(ExprNode* qualifier, Identifier* name, int32_t line, int32_t column) {
  // A missing qualifier gives no node at all, so the failure carries on to the caller.
  if (qualifier == nullptr) return nullptr;
  // The evaluator resolves the selection against the stopped frame itself.
  if (global.evaluating != 0) return makeDot(foldEvaluatedOperand(qualifier), name, line, column);
  // An error-typed qualifier is returned as it is, so the whole selection takes on its failure
  // instead of being resolved.
  if (hasErrorType(qualifier)) return qualifier;
  return resolveFieldAccess(makeDot(qualifier, name, line, column));
}

ExprNode* makeIntegerConstant(int32_t literalKind, int64_t value, int32_t line, int32_t column) {
  ExprNode* node = newExprNode(O_CONST, line, column);
  node->literalKind = literalKind;
  // The value as its type holds it (normalizeIntConstant).
  switch (literalKind) {
    case T_CHAR:
      node->type = &charType;
      node->integerValue = static_cast<uint16_t>(value);
      return node;
    case T_INT:
      node->type = &intType;
      node->integerValue = static_cast<int32_t>(value);
      return node;
    case T_LONG:
      node->type = &longType;
      node->integerValue = value;
      return node;
    // Any other literal kind is an internal error, and the node still gets the error type so later
    // checks treat it as failed.
    default:
      errorAt(line, column, "internal.tree.error", "unfinished 5");
      node->type = &errorType;
      return node;
  }
}

ExprNode* makeFloatingConstant(int32_t literalKind, double value, int32_t line, int32_t column) {
  ExprNode* node = newExprNode(O_DCONST, line, column);
  bool isFloat = literalKind == T_FLOAT;
  node->type = isFloat ? &floatType : &doubleType;
  // A float literal is rounded to float precision but kept in the double field.
  node->doubleValue = isFloat ? doubleToFloat(value) : value;
  node->literalKind = literalKind;
  return node;
}

ExprNode* makeStringConstant(const uint16_t* units, int32_t length, int32_t line, int32_t column) {
  // The String type is set up first, since stringType is read right after.
  initStringType();
  ExprNode* node = newExprNode(O_STRING, line, column);
  node->string = newStringValue(global.currentArena, units, length);
  node->type = stringType;
  return node;
}

ExprNode* makeBooleanConstant(int32_t value) {
  ExprNode* node = newExprNode(O_CONST, 0, 0);
  node->type = &booleanType;
  // The node has no position, and any nonzero value is stored as 1 (5 gives 1).
  node->integerValue = value != 0 ? 1 : 0;
  node->literalKind = T_BOOLEAN;
  return node;
}

ExprNode* makeKeywordExpression(int32_t op, ClassDef* cls, int32_t line, int32_t column) {
  ExprNode* node = newExprNode(op, line, column);
  switch (op) {
    case O_THIS:
      // While evaluating, the value and its type come from the stopped frame.
      if (global.evaluating == 0 && cls != nullptr) node->type = boundClassType(cls, line, column);
      return node;
    case O_NULL:
      // null takes the Object type once java.lang is set up; if objectClass is still null, the
      // node is left untyped.
      initJavaLang();
      if (objectClass != nullptr) node->type = boundClassType(objectClass, line, column);
      node->integerValue = 0;
      return node;
    case O_SUPER: {
      // Like this, super is left untyped while evaluating or when there is no class.
      if (global.evaluating != 0 || cls == nullptr) return node;
      // Only a class with no superclass reference is reported; a superclass that did not resolve
      // gets the error type with no report here.
      if (cls->superclass == nullptr) {
        errorAt(line, column, "no.super", classToString(cls));
        node->type = &errorType;
        return node;
      }
      ClassDef* superclass = cls->superclass->resolved;
      node->type = superclass != nullptr ? boundClassType(superclass, line, column) : &errorType;
      return node;
    }
    default:
      // An unknown operator is reported and its node returned untyped.
      errorAt(line, column, "internal.tree.error", "unfinished 4");
      return node;
  }
}
