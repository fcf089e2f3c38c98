// Binary operators: type checks, promotion, assignment conversion, string concatenation and the
// folding of constant operands with Java's arithmetic.
#pragma once

#include <cstdint>

#include "semantic/expression_nodes.h"

struct ExprNode;
struct Type;

// op is O_ASG..O_XRA, O_ARG or O_SEQ. Returns the node, a folded constant, or an operand that
// already carries the error type.
ExprNode* makeBinaryExpression(int32_t op, ExprNode* left, ExprNode* right, int32_t line, int32_t column);
// Numeric promotion of one operand towards `target`: char, byte and short become int (unless
// exact and of the target's own kind), narrower types widen to a long, float or double target, and
// references are only checked. The node, a conversion of it, or the node with the error type.
// Most often the operand is of the primitive type asked already, int or wider, or boolean: taken
// in line.
ExprNode* promoteOperandFully(ExprNode* node, Type* target, int32_t line, int32_t column, bool exact);
inline ExprNode* promoteOperand(ExprNode* node, Type* target, int32_t line, int32_t column, bool exact) {
  if (node != nullptr && target != nullptr && node->op != O_NULL && node->type != nullptr) {
    int32_t kind = node->type->kind;
    if (kind == target->kind && (kind == TK_BOOLEAN || (kind >= TK_INT && kind <= TK_DOUBLE))) return node;
  }
  return promoteOperandFully(node, target, line, column, exact);
}
// The target type, or the error type after a diagnostic; may replace *slot by a conversion.
// A value of the very type asked is taken in line.
Type* convertForAssignmentFully(Type* target, ExprNode** slot, int32_t line, int32_t column);
inline Type* convertForAssignment(Type* target, ExprNode** slot, int32_t line, int32_t column) {
  const ExprNode* node = *slot;
  if (node != nullptr && target != nullptr && node->type == target && target->kind != TK_ERROR) return target;
  return convertForAssignmentFully(target, slot, line, column);
}
