// Expression nodes: the operator names the debug dumps print, the node allocator, the operand
// masks with the check that every operator constructor makes, and the predicates on constants.
#include "semantic/expression_nodes.h"

#include "semantic/class_table.h"
#include "semantic/element_names.h"
#include "semantic/java_arithmetic.h"
#include "semantic/type_records.h"
#include "semantic/type_relations.h"
#include "support/arena.h"
#include "support/diagnostics.h"
#include "support/double_bits.h"
#include "support/global.h"

namespace {

const char* const opNames[EXPR_OP_COUNT] = {
    "O_ERROR",  "O_CONST", "O_LCONST", "O_DCONST", "O_STRING", "O_ID",     "O_ARG",     "O_QUES",   "O_SEQ",
    "O_INIT",   "O_AINIT", "O_INSTANCEOF", "O_DOT", "O_THIS",  "O_NULL",   "O_SUPER",   "O_CALL",   "O_NEW",
    "O_NOT",    "O_INA",   "O_DEA",    "O_NEG",    "O_COMP",   "O_UPLUS",  "O_INB",     "O_DEB",    "O_CAST",
    "O_ASG",    "O_EQ",    "O_NE",     "O_LT",     "O_LE",     "O_GT",     "O_GE",      "O_LSH",    "O_LSA",
    "O_RSH",    "O_RSA",   "O_RSSH",   "O_RSSA",   "O_DIV",    "O_DVA",    "O_REM",     "O_RMA",    "O_AND",
    "O_LAND",   "O_ANA",   "O_SUB",    "O_SBA",    "O_OR",     "O_ORA",    "O_LOR",     "O_ADD",    "O_ADA",
    "O_MUL",    "O_MUA",   "O_XOR",    "O_XRA",    "O_SUBSCRIPT", "O_SCONCAT", "O_CLASSREF", "O_ALENGTH",
    "O_SCONCATA", "O_OBJECT", "O_CLASS",
};


// Installed by the evaluator; see foldEvaluatedOperand.
MemoryReferenceFolder memoryReferenceFolder;

}  // namespace

const char* exprOpName(int32_t op) {
  return op >= 0 && op < EXPR_OP_COUNT ? opNames[op] : "O_unknown";
}

namespace {

// A node that the current block has no room for: the arena's slow path, kept out of the common
// one so that it saves no registers.
[[gnu::noinline]] ExprNode* newExprNodeInNewBlock(int32_t op, int32_t line, int32_t column) {
  auto* node = currentNew<ExprNode>();
  node->op = op;
  node->line = line;
  node->column = column;
  return node;
}

}  // namespace

// Every operand and operator makes one: the common case is a leaf with the arena's fast path
// inlined.
[[gnu::flatten]] ExprNode* newExprNode(int32_t op, int32_t line, int32_t column) {
  Arena* arena = global.currentArena;
  if (arena->free < static_cast<int32_t>(sizeof(ExprNode))) return newExprNodeInNewBlock(op, line, column);
  auto* node = arenaNew<ExprNode>(arena);
  node->op = op;
  node->line = line;
  node->column = column;
  return node;
}

// In order: a string operation admits both operands; a void operand on either side, and an
// operand not yet typed, are refused; then the operand's kind must have its bit in the mask.
int32_t checkOperandReported(uint8_t mask, ExprNode* operand, ExprNode* other, int32_t line, int32_t column) {
  if ((mask & MASK_STRING) != 0 && isStringOperand(operand, other)) return 1;
  const Type* type = operand->type;
  if (type != nullptr && type->kind == TK_VOID) {
    errorAt(line, column, "disallowed.type", typeToString(type));
    return 0;
  }
  if (other != nullptr && other->type != nullptr && other->type->kind == TK_VOID) {
    errorAt(line, column, "disallowed.type", typeToString(other->type));
    return 0;
  }
  if (type == nullptr) {
    errorAt(line, column, "disallowed.type", typeToString(type));
    return 0;
  }
  if (type->kind == TK_CLASS_NAME) {
    errorAt(line, column, "improper.class.ref");
    return 0;
  }
  if ((mask & maskOfKind(type->kind)) != 0) return 1;
  errorAt(line, column, "disallowed.type", expressionTypeToString(operand));
  return 0;
}

bool isStringOperand(const ExprNode* a, const ExprNode* b) {
  if (a == nullptr || b == nullptr) return false;
  const Type* x = a->type;
  const Type* y = b->type;
  if ((x != nullptr && x->kind == TK_VOID) || (y != nullptr && y->kind == TK_VOID)) return false;
  return isStringType(x) || isStringType(y);
}

ExprNode* markError(ExprNode* node) {
  node->type = &errorType;
  return node;
}

bool isIntConstantValue(const ExprNode* node, int32_t value) {
  if (node == nullptr || node->op != O_CONST) return false;
  if (node->type != nullptr && (node->type->kind == TK_FLOAT || node->type->kind == TK_DOUBLE)) return false;
  return node->integerValue == static_cast<int64_t>(value);
}

bool isConstantValue(const ExprNode* node) {
  return node != nullptr && (node->op == O_CONST || node->op == O_DCONST || node->op == O_STRING);
}

bool isZeroConstant(const ExprNode* node) {
  return isIntConstantValue(node, 0);
}

bool isInfiniteConstant(const ExprNode* node) {
  return node != nullptr && doubleIsInfinite(node->doubleValue);
}

bool fitsNarrowConstant(const ExprNode* node, const Type* type) {
  if (node == nullptr || node->op != O_CONST || node->type == nullptr || type == nullptr) return false;
  int32_t from = node->type->kind;
  if (from != TK_INT && from != TK_CHAR && from != TK_BYTE && from != TK_SHORT) return false;
  int32_t to = type->kind;
  if (to != TK_CHAR && to != TK_BYTE && to != TK_SHORT) return false;
  return normalizeIntegral(to, node->integerValue) == node->integerValue;
}

bool isAssignableValue(const Type* type, const ExprNode* node) {
  return sameType(type, node->type) || isWidening(node->type, type) || fitsNarrowConstant(node, type);
}

void normalizeIntConstant(ExprNode* node) {
  if (node == nullptr || node->op != O_CONST || node->type == nullptr) return;
  int32_t kind = node->type->kind;
  if (kind >= TK_CHAR && kind <= TK_INT) node->integerValue = normalizeIntegral(kind, node->integerValue);
}

void setMemoryReferenceFolder(MemoryReferenceFolder folder) {
  memoryReferenceFolder = folder;
}

ExprNode* foldEvaluatedOperand(ExprNode* node) {
  if (global.evaluating == 0 || memoryReferenceFolder == nullptr || node == nullptr) return node;
  return memoryReferenceFolder(node);
}
