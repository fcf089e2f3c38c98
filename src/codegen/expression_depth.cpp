// Nesting of expression trees, measured with a stack of its own.
#include "codegen/expression_depth.h"

#include "semantic/expression_nodes.h"
#include "semantic/statement_lists.h"
#include "semantic/try_clauses.h"
#include "support/diagnostics.h"
#include "support/frame_stack.h"

namespace {

struct Level {
  ExprNode* node;
  int32_t depth;
};

// isLeftChainOperator by the operator, as a table.
struct ChainOperators {
  bool chains[EXPR_OP_COUNT];
  ChainOperators() : chains{} {
    for (int32_t op = 0; op < EXPR_OP_COUNT; op++) chains[op] = isLeftChainOperator(op);
  }
  bool operator()(int32_t op) const { return op >= 0 && op < EXPR_OP_COUNT ? chains[op] : isLeftChainOperator(op); }
};

const ChainOperators chainsLeft;

// Whether the tree nests deeper than the limit. The walk goes down the left operands in place;
// the other operands wait on the stack.
bool tooDeep(ExprNode* root) {
  FrameStack<Level, 64> stack;
  ExprNode* e = root;
  int32_t depth = 1;
  for (;;) {
    if (depth > MAX_EXPRESSION_DEPTH) return true;
    int32_t next = depth + 1;
    if (e->right != nullptr) stack.push({e->right, next});
    if (e->third != nullptr) stack.push({e->third, next});
    if (e->list != nullptr) stack.push({e->list, next});
    if (e->savedQualifier != nullptr) stack.push({e->savedQualifier, next});
    for (ArrayDimension* d = e->dimensions; d != nullptr; d = d->next)
      if (d->size != nullptr) stack.push({d->size, next});
    if (e->left != nullptr) {
      if (!chainsLeft(e->op)) depth = next;
      e = e->left;
    } else if (!stack.empty()) {
      e = stack.top().node;
      depth = stack.top().depth;
      stack.pop();
    } else {
      return false;
    }
  }
}

// The depth below which shallow() answers, by a recursion that goes no further.
constexpr int32_t SHALLOW_DEPTH = 48;
static_assert(SHALLOW_DEPTH < MAX_EXPRESSION_DEPTH, "a shallow tree is never too deep");

bool shallow(const ExprNode* e, int32_t depth);

// A node without operands.
bool isLeaf(const ExprNode* e) {
  return e->left == nullptr && e->right == nullptr && e->third == nullptr && e->list == nullptr &&
         e->savedQualifier == nullptr && e->dimensions == nullptr;
}

// Whether the operand `e` (null: none), at level `depth`, keeps within SHALLOW_DEPTH levels. Most
// operands beside the left one are leaves, which need no call of their own.
inline bool shallowOperand(const ExprNode* e, int32_t depth) {
  return e == nullptr || (depth <= SHALLOW_DEPTH && isLeaf(e)) || shallow(e, depth);
}

// Whether the tree from `e`, at level `depth`, keeps within SHALLOW_DEPTH levels: nearly every
// tree does, and the native stack answers that faster than the walk's own; false sends the tree
// to tooDeep.
bool shallow(const ExprNode* e, int32_t depth) {
  for (;;) {
    if (depth > SHALLOW_DEPTH) return false;
    int32_t next = depth + 1;
    if (!shallowOperand(e->right, next) || !shallowOperand(e->third, next) || !shallowOperand(e->list, next) ||
        !shallowOperand(e->savedQualifier, next))
      return false;
    for (const ArrayDimension* d = e->dimensions; d != nullptr; d = d->next)
      if (!shallowOperand(d->size, next)) return false;
    if (e->left == nullptr) return true;
    if (!chainsLeft(e->op)) depth = next;
    e = e->left;
  }
}

// Whether the expression of the statement, which shallow() could not vouch for, is too deep;
// reported when it is.
bool reportTooDeep(const StmtNode* s) {
  ExprNode* e = s->expression;
  if (!tooDeep(e)) return false;
  if (e->line != 0)
    errorAt(e->line, exprColumn(e), "expression.too.deep", intToString(MAX_EXPRESSION_DEPTH));
  else
    errorAt(s->line, s->column, "expression.too.deep", intToString(MAX_EXPRESSION_DEPTH));
  return true;
}

// The statements from `first` to `last` (null: to the end of the list, the common case, which
// needs no test for `last`).
bool listTooDeep(StmtNode* first, StmtNode* last) {
  if (last == nullptr) {
    for (StmtNode* s = first; s != nullptr; s = s->next)
      if (s->expression != nullptr && !shallow(s->expression, 1) && reportTooDeep(s)) return true;
    return false;
  }
  for (StmtNode* s = first; s != nullptr; s = s == last ? nullptr : s->next)
    if (s->expression != nullptr && !shallow(s->expression, 1) && reportTooDeep(s)) return true;
  return false;
}

}  // namespace

bool hasTooDeepExpression(StmtNode* first, TryClause* clauses) {
  if (listTooDeep(first, nullptr)) return true;
  for (TryClause* c = clauses; c != nullptr; c = c->next)
    if (c->first != nullptr && listTooDeep(c->first, c->last)) return true;
  return false;
}
