// The method code driver and the walk of the statement graph. The walk keeps its pending work on
// a stack of its own instead of recursing at every jump, so a method of many thousands of
// branches costs no native stack; the order of visits is the depth-first order of the recursive
// description (a branch's target before its fall-through, a try's protected statements before
// its handlers).
#include "codegen/flow_analysis.h"

#include <cstdio>
#include <utility>

#include "codegen/class_gen_state.h"
#include "codegen/definite_assignment.h"
#include "codegen/expression_depth.h"
#include "codegen/method_code.h"
#include "codegen/opcodes.h"
#include "codegen/statement_code.h"
#include "semantic/class_records.h"
#include "semantic/element_names.h"
#include "semantic/expression_nodes.h"
#include "semantic/statement_lists.h"
#include "semantic/try_clauses.h"
#include "semantic/type_records.h"
#include "support/diagnostics.h"
#include "support/frame_stack.h"
#include "support/global.h"
#include "support/parser_context.h"

namespace {

bool isNonZeroIntConstant(const ExprNode* e) {
  return e != nullptr && e->op == O_CONST && e->integerValue != 0;
}

// Trace numbers live in bits 5-24 of a statement's flags, given when a traced walk meets it.
constexpr uint32_t TRACE_NUMBER_SHIFT = 5;
constexpr uint32_t TRACE_NUMBER_MASK = 0xFFFFFu << TRACE_NUMBER_SHIFT;
uint32_t traceCounter;

uint32_t traceNumber(StmtNode* s) {
  if ((s->flags & TRACE_NUMBER_MASK) == 0) {
    traceCounter = (traceCounter + 1) & 0xFFFFF;
    if (traceCounter == 0) traceCounter = 1;
    s->flags |= traceCounter << TRACE_NUMBER_SHIFT;
  }
  return (s->flags & TRACE_NUMBER_MASK) >> TRACE_NUMBER_SHIFT;
}

bool tracing() {
  return (global.traceLevel & TRACE_FLOW) != 0;
}

// Pending work of a walk.
enum PendingKind {
  PENDING_WALK,           // start a walk at `statement` from `from`
  PENDING_RESUME,         // go on behind `statement`, whose jump was walked
  PENDING_AFTER_FINALLY,  // go on behind the ST_CALL_FINALLY `statement`, its finally walked
  PENDING_FINISH,         // end the walk of `level` for `reason`
  PENDING_HANDLERS,       // the handlers of the ST_TRY `statement`
  PENDING_HANDLER,        // the handler of `clause`
  PENDING_AFTER_HANDLER,  // what follows the handler of `clause`
};

struct Pending {
  int32_t kind;
  StmtNode* statement;
  StmtNode* from;
  TryClause* clause;
  int32_t level;
  const char* reason;
};

// A dead end, the finally blocks' exits judged by the reachability marks `reached` (none: by the
// blocks' own statements alone). The kind alone answers for nearly every statement.
inline bool isDeadEnd(const StmtNode* s, uint32_t reached) {
  auto kind = static_cast<uint32_t>(s->kind);
  if (kind >= 32 || (DEAD_END_KINDS >> kind & 1) == 0) return false;
  return (ALWAYS_DEAD_END_KINDS >> kind & 1) != 0 || finallyCallEnds(s, reached);
}

bool markReachable(StmtNode* s, StmtNode*) {
  if (s == nullptr || isReachable(s)) return true;
  s->flags |= STMT_REACHABLE;
  return false;
}

// A test whose constant the two walks read differently: one of a constant expression that
// is no loop's.
bool readsConstantApart(const StmtNode* s) {
  return s->kind == ST_IF_TRUE && s->expression != nullptr && s->expression->op == O_CONST &&
         (s->flags & STMT_LOOP_CONSTANT) == 0;
}

// A walk reads the reachability that its mode stands for: a walk by the language's rules, after
// the first, the language's marks as well as the running code's; a walk that follows no
// conditions, none.
// `Marks`: the visitor is markReachable, done in place: a statement reached gets the flags
// `marks` (STMT_REACHABLE, and for the first walk by the language's rules STMT_LANGUAGE_REACHABLE
// too), and the walk notes whether it reached a test that reads a constant apart.
template <bool Marks>
class FlowWalk {
 public:
  FlowWalk(StmtNode* stop, const FlowVisitor* visitor, FollowMode mode, uint32_t marks = STMT_REACHABLE)
      : stop_(stop),
        visitor_(visitor),
        mode_(mode),
        follow_(mode != FOLLOW_NONE),
        tracing_(tracing()),
        reached_(mode == FOLLOW_NONE             ? 0
                 : mode == FOLLOW_LOOP_CONSTANTS ? STMT_REACHABLE | STMT_LANGUAGE_REACHABLE
                                                 : STMT_REACHABLE),
        marks_(marks) {}

  bool readApart() const { return readApart_; }

  void push(const Pending& p) { work_.push(p); }

  void run() {
    while (!work_.empty()) {
      Pending p = work_.top();
      work_.pop();
      switch (p.kind) {
        case PENDING_WALK:
          if (tracing_) std::printf("\nwalkStatementFlow(): Starting pass Nest level %d\n", p.level);
          walkFrom(p.statement, p.from, p.level);
          break;
        case PENDING_RESUME:
          resume(p.statement, nullptr, p.level);
          break;
        case PENDING_AFTER_FINALLY:
          afterFinally(p.statement, p.level);
          break;
        case PENDING_FINISH:
          finish(p.level, p.reason);
          break;
        case PENDING_HANDLERS:
          pushHandlers(p.statement, p.level);
          break;
        case PENDING_HANDLER:
          handler(p.clause, p.level);
          break;
        case PENDING_AFTER_HANDLER:
          afterHandler(p.clause, p.level);
          break;
      }
    }
  }

  void pushHandlers(StmtNode* tryStatement, int32_t level) {
    // Pushed last first, so that they run in list order.
    int32_t mark = work_.size();
    for (TryClause* c = global.ctx.firstClause; c != nullptr; c = c->next) {
      if (c->kind != CLAUSE_CATCH || c->first == nullptr || c->statement == nullptr) continue;
      if (tryStatement != nullptr ? c->statement != tryStatement : c->statement->kind == ST_TRY) continue;
      // A synchronized statement that is never reached has no handler to reach either.
      if (tryStatement == nullptr && follow_ && !seen(c->statement)) continue;
      work_.push(Pending{PENDING_HANDLER, nullptr, nullptr, c, level, nullptr});
    }
    reverseFrom(mark);
  }

 private:
  // Reverses the pending work pushed since `mark`.
  void reverseFrom(int32_t mark) {
    for (int32_t i = mark, j = work_.size() - 1; i < j; i++, j--) std::swap(work_[i], work_[j]);
  }

  void finish(int32_t level, const char* reason) {
    if (tracing_) std::printf("walkStatementFlow(): Finished pass Nest level %d due to %s\n\n", level, reason);
  }

  void walkNested(StmtNode* from, StmtNode* first, int32_t level) {
    work_.push(Pending{PENDING_WALK, first, from, nullptr, level + 1, nullptr});
  }

  void traceStep(StmtNode* s, StmtNode* from) {
    if (!tracing_) return;
    if (from != nullptr)
      std::printf("    FROM: %s %u, line %d:%d\n", statementKindName(from->kind), traceNumber(from), from->line,
                  from->column);
    else
      std::printf("    FROM: NO ancestor\n");
    std::printf("    TO: %s %u, line %d:%d\n", statementKindName(s->kind), traceNumber(s), s->line, s->column);
  }

  // Step 3 of a statement: whether the walk goes on to its successor.
  bool stepOn(StmtNode* s, StmtNode** from, int32_t level) {
    if (isDeadEnd(s, reached_)) {
      finish(level, "Dead end statement");
      return false;
    }
    if (s == stop_) {
      finish(level, "last statement reached");
      return false;
    }
    if (*from == nullptr) *from = s;
    return true;
  }

  void resume(StmtNode* s, StmtNode* from, int32_t level) {
    if (!stepOn(s, &from, level)) return;
    walkFrom(s->next, from, level);
  }

  void walkFrom(StmtNode* s, StmtNode* from, int32_t level) {
    for (; s != nullptr; s = s->next) {
      traceStep(s, from);
      if (Marks ? isReachable(s) : visitor_->visit(s, from)) {
        finish(level, "Processor function returned TRUE");
        return;
      }
      if (Marks) s->flags |= marks_;
      from = nullptr;
      switch (s->kind) {
        case ST_GOTO:
          if (s->target == nullptr) break;
          work_.push(Pending{PENDING_RESUME, s, nullptr, nullptr, level, nullptr});
          walkNested(s, s->target, level);
          return;
        case ST_IF_TRUE:
          if (Marks && readsConstantApart(s)) readApart_ = true;
          if (s->target == nullptr) break;
          if (follow_ && alwaysJumps(s)) {
            work_.push(Pending{PENDING_FINISH, s, nullptr, nullptr, level, "Does not fallthru"});
            walkNested(s, s->target, level);
            return;
          }
          if (follow_ && skips(s)) break;
          work_.push(Pending{PENDING_RESUME, s, nullptr, nullptr, level, nullptr});
          walkNested(s, s->target, level);
          return;
        case ST_SWITCH: {
          work_.push(Pending{PENDING_RESUME, s, nullptr, nullptr, level, nullptr});
          int32_t mark = work_.size();
          if (s->target != nullptr) walkNested(s, s->target, level);
          for (CaseEntry* c = s->cases; c != nullptr; c = c->next)
            if (c->label != nullptr) walkNested(s, c->label, level);
          reverseFrom(mark);
          return;
        }
        case ST_CALL_FINALLY: {
          TryClause* finallyClause = calledFinally(s);
          if (finallyClause == nullptr || finallyClause->first == nullptr) break;
          work_.push(Pending{PENDING_AFTER_FINALLY, s, nullptr, nullptr, level, nullptr});
          walkNested(s, finallyClause->first, level);
          return;
        }
        case ST_TRY:
          work_.push(Pending{PENDING_FINISH, s, nullptr, nullptr, level, "Try processing done"});
          work_.push(Pending{PENDING_HANDLERS, s, nullptr, nullptr, level, nullptr});
          if (s->next != nullptr) walkNested(s, s->next, level);
          return;
        case ST_THROW:
        case ST_RETURN_FINISH:
          break;
        default:
          // No dead end (isDeadEnd): step 3 in short.
          if (s == stop_) {
            finish(level, "last statement reached");
            return;
          }
          from = s;
          continue;
      }
      if (!stepOn(s, &from, level)) return;
    }
    finish(level, "Normal flow exit");
  }

  void afterFinally(StmtNode* call, int32_t level) {
    StmtNode* from = nullptr;
    StmtNode* exit = finallyExit(calledFinally(call));
    if (exit != nullptr && !isDeadEnd(exit, reached_) && (!follow_ || seen(exit))) {
      if (visitor_->afterFinallyCall != nullptr) {
        visitor_->afterFinallyCall(call, exit);
        from = call;
      } else {
        from = exit;
      }
    }
    resume(call, from, level);
  }

  void handler(TryClause* clause, int32_t level) {
    StmtNode* from = visitor_->handlerEntry != nullptr ? visitor_->handlerEntry(clause) : clause->statement;
    work_.push(Pending{PENDING_AFTER_HANDLER, nullptr, nullptr, clause, level, nullptr});
    walkNested(from, clause->first, level);
  }

  void afterHandler(TryClause* clause, int32_t level) {
    StmtNode* last = clause->last;
    if (clauseRethrows(clause) || last == nullptr || clause->continueLabel == nullptr) return;
    if (isDeadEnd(last, reached_) || (follow_ && !seen(last))) return;
    walkNested(last, clause->continueLabel, level);
  }

  // Whether the mode lets the ST_IF_TRUE's constant condition decide.
  bool constantDecides(const StmtNode* s) const {
    return mode_ == FOLLOW_CONSTANTS || (s->flags & STMT_LOOP_CONSTANT) != 0;
  }

  bool alwaysJumps(const StmtNode* s) const { return isNonZeroIntConstant(s->expression) && constantDecides(s); }

  // The ST_IF_TRUE's jump is not taken: a constant false that decides, or not reached yet.
  bool skips(const StmtNode* s) const {
    if (isZeroIntConstant(s->expression) && constantDecides(s)) return true;
    return !seen(s);
  }

  bool seen(const StmtNode* s) const { return (s->flags & reached_) != 0; }

  StmtNode* stop_;
  const FlowVisitor* visitor_;
  FollowMode mode_;
  bool follow_;
  bool tracing_;
  bool readApart_ = false;
  uint32_t reached_;
  uint32_t marks_;
  FrameStack<Pending, 32> work_;
};

const FlowVisitor reach{markReachable, nullptr, nullptr};

// The first walk of reachability, by the language's rules, from `first` and then through the
// handlers: it keeps the language's reachability (STMT_LANGUAGE_REACHABLE) beside the running
// code's, and answers whether the walk of the running code could reach other statements: only
// where a test it reached reads a constant apart. Every statement of the method's list and of
// its clauses' is met here first, so none was marked before.
bool walkLanguageReachability(StmtNode* first) {
  constexpr uint32_t marks = STMT_REACHABLE | STMT_LANGUAGE_REACHABLE;
  FlowWalk<true> walk(nullptr, &reach, FOLLOW_LOOP_CONSTANTS, marks);
  if (first != nullptr) {
    walk.push(Pending{PENDING_WALK, first, nullptr, nullptr, 1, nullptr});
    walk.run();
  }
  if (global.ctx.firstClause == nullptr) return walk.readApart();  // no handler to walk
  FlowWalk<true> handlers(nullptr, &reach, FOLLOW_LOOP_CONSTANTS, marks);
  handlers.pushHandlers(nullptr, 0);
  handlers.run();
  return walk.readApart() || handlers.readApart();
}

void clearListReachability(StmtNode* first, StmtNode* last) {
  for (StmtNode* s = first; s != nullptr; s = s == last ? nullptr : s->next) s->flags &= ~STMT_REACHABLE;
}

// Takes the running code's marks away from the method's list and every clause's, for the walk of
// the running code.
void clearReachability() {
  clearListReachability(global.ctx.firstStatement, nullptr);
  for (TryClause* c = global.ctx.firstClause; c != nullptr; c = c->next) clearListReachability(c->first, c->last);
}

// The first statement of a constructor's own code, past the labels that mark positions.
const StmtNode* firstCodeStatement() {
  const StmtNode* s = global.ctx.firstStatement;
  while (s != nullptr && s->kind == ST_LABEL) s = s->next;
  return s;
}

}  // namespace

void resetTraceNumbers() {
  traceCounter = 0;
}

void walkStatementFlow(StmtNode* from, StmtNode* first, StmtNode* stop, const FlowVisitor* visitor, FollowMode mode) {
  if (first == nullptr) return;
  if (visitor->visit == markReachable) {
    FlowWalk<true> walk(stop, visitor, mode);
    walk.push(Pending{PENDING_WALK, first, from, nullptr, 1, nullptr});
    walk.run();
  } else {
    FlowWalk<false> walk(stop, visitor, mode);
    walk.push(Pending{PENDING_WALK, first, from, nullptr, 1, nullptr});
    walk.run();
  }
}

void walkHandlers(StmtNode* tryStatement, const FlowVisitor* visitor, FollowMode mode) {
  if (visitor->visit == markReachable) {
    FlowWalk<true> walk(nullptr, visitor, mode);
    walk.pushHandlers(tryStatement, 0);
    walk.run();
  } else {
    FlowWalk<false> walk(nullptr, visitor, mode);
    walk.pushHandlers(tryStatement, 0);
    walk.run();
  }
}

TryClause* calledFinally(const StmtNode* callFinally) {
  const StmtNode* tryStatement = callFinally->target;
  if (tryStatement == nullptr || tryStatement->kind != ST_TRY) return nullptr;
  TryClause* clause = tryStatement->clause;
  return clause != nullptr && clause->kind == CLAUSE_FINALLY ? clause : nullptr;
}

StmtNode* finallyExit(const TryClause* finallyClause) {
  if (finallyClause == nullptr || finallyClause->first == nullptr) return nullptr;
  StmtNode* s = finallyClause->last;
  while (s != nullptr && s != finallyClause->first && s->kind == ST_LEAVE_SCOPE) s = s->previous;
  return s;
}

bool finallyCallEnds(const StmtNode* call, uint32_t reached) {
  TryClause* finallyClause = calledFinally(call);
  if (finallyClause == nullptr) return false;
  const StmtNode* exit = finallyExit(finallyClause);
  return exit == nullptr || isDeadEnd(exit, reached) || (reached != 0 && (exit->flags & reached) == 0);
}

// The compiler's own final fields (the outer instance, captured values) are assigned by the
// constructor prologue it makes; only the program's blank finals are checked.
bool isBlankFinalField(const Member* field) {
  return field->kind == MK_VARIABLE && field->slot < 0 && (field->modifiers & (M_FINAL | M_SYNTHETIC)) == M_FINAL &&
         (field->variableFlags & VAR_HAS_INITIALIZER) == 0 && classGen.cls != nullptr && field->owner == classGen.cls;
}

bool isBlankFinalInstanceField(const Member* field) {
  return isBlankFinalField(field) && (field->modifiers & M_STATIC) == 0;
}

bool isBlankFinalStaticField(const Member* field) {
  return isBlankFinalField(field) && (field->modifiers & M_STATIC) != 0;
}

bool constructorCallsThis(const Member* constructor) {
  if (constructor == nullptr || constructor->kind != MK_CONSTRUCTOR) return false;
  const StmtNode* s = firstCodeStatement();
  if (s == nullptr || s->kind != ST_EXPR || s->expression == nullptr) return false;
  const ExprNode* call = s->expression;
  return call->op == O_CALL && call->name == nullptr && call->left != nullptr && call->left->op == O_THIS &&
         call->member != nullptr && call->member->kind == MK_CONSTRUCTOR && call->member->owner == constructor->owner;
}

int32_t emitCode(Scope* scope) {
  initMethodCode(scope);
  if (classGen.stackDepth > classGen.maxStack) classGen.maxStack = classGen.stackDepth;
  classGen.stackDepth = 0;
  Member* method = global.ctx.currentMethod;
  if (global.traceLevel & TRACE_GENERAL) std::printf("emitCode(): Begin on Method: %s\n", methodOrClinitName(method));

  StmtNode* first = global.ctx.firstStatement;
  // The walks below recurse into expressions; a tree too deep for them is only reported.
  if (hasTooDeepExpression(first, global.ctx.firstClause)) return resolveJumps();
  // First reachability as the language reads it, which decides the reports of unreachable code
  // and of a missing return (if (true) return; and while (x > 5 || true) end nothing) and which
  // definite assignment covers; then the code that can run, which alone is generated.
  bool readApart = walkLanguageReachability(first);
  StmtNode* last = global.ctx.lastStatement;
  bool endReachable = last == nullptr || (isReachable(last) && !isDeadEndStatement(last));
  // Where no test reads a constant apart, the second walk would mark what the first did. A
  // traced compile walks again whatever the code, for the trace.
  if (readApart || tracing()) {
    clearReachability();
    walkStatementFlow(nullptr, first, nullptr, &reach, FOLLOW_CONSTANTS);
    walkHandlers(nullptr, &reach, FOLLOW_CONSTANTS);
  }

  // Each finally subroutine keeps its return address in a slot of its own: a subroutine may call
  // another (a return inside a finally block runs the finally blocks around it), and a slot the
  // parser freed after one try may be taken again by the next.
  for (TryClause* c = global.ctx.firstClause; c != nullptr; c = c->next)
    if (c->kind == CLAUSE_FINALLY && c->variable != nullptr) c->variable->slot = classGen.maxLocals++;
  int32_t count = classGen.maxLocals + classGen.blankFinalCount;
  if (count > 0) analyseDefiniteAssignment(count, constructorCallsThis(method));

  beginStatementRegions();
  // The exception table follows the clause list: an inner try's clauses were finished, and so
  // listed, before the clauses of a try around it.
  for (TryClause* c = global.ctx.firstClause; c != nullptr; c = c->next) {
    if (c->kind != CLAUSE_CATCH || c->first == nullptr || c->startLabel == nullptr || c->endLabel == nullptr) continue;
    ClassDef* caught = c->catchType != nullptr && c->catchType->kind == TK_CLASS && c->catchType->classRef != nullptr
                           ? c->catchType->classRef->resolved
                           : nullptr;
    addExceptionRegion(c->startLabel, c->endLabel, c->first, caught);
    registerStatementRegion(c->statement, classGen.code.lastRegion);
  }

  bool falls = genStatements(first, nullptr);
  if (method != nullptr && method->kind == MK_CONSTRUCTOR && method->owner != nullptr && !constructorCallsThis(method))
    method->owner->state |= CLASS_INITIALIZERS_CHECKED;
  bool valueMissing = method != nullptr && method->kind == MK_METHOD && method->type != nullptr &&
                      method->type->kind != TK_VOID && method->type->kind != TK_ERROR;
  if (valueMissing && endReachable)
    errorAt(global.ctx.endLine, global.ctx.endColumn, "return.value.missing", methodToString(method));
  if (falls) {
    if (method != nullptr && (method->methodFlags & METHOD_DEFAULT_CONSTRUCTOR) == 0) addLineNumber(global.ctx.endLine);
    emitByte(OP_RETURN);
  }
  foldStackDepth();
  finishStatementRegions();
  int32_t length = resolveJumps();
  if (global.traceLevel & TRACE_GENERAL) std::printf("emitCode(): Done with Method: %s\n", methodOrClinitName(method));
  return length;
}
