// Saving the parse state around a nested parse, and the count of nested levels.
#include "syntax/parser_state.h"

#include "platform/thread_stack.h"
#include "support/diagnostics.h"
#include "support/global.h"

void saveParseState(SavedParseState* saved) {
  saved->ctx = global.ctx;
  saved->token = token();
  saved->scanner = theScanner;
  saved->input = theInput;
  saved->tempArena = global.tempArena;
  saved->genArena = global.genArena;
  saved->currentArena = global.currentArena;
  saved->current = global.current;
  global.ctx = ParserContext{};
  initArena(&global.tempArena);
  initArena(&global.genArena);
  global.currentArena = &global.mainArena;
}

void restoreParseState(const SavedParseState* saved) {
  releaseArena(&global.tempArena);
  releaseArena(&global.genArena);
  global.tempArena = saved->tempArena;
  global.genArena = saved->genArena;
  global.currentArena = saved->currentArena;
  global.ctx = saved->ctx;
  token() = saved->token;
  theScanner = saved->scanner;
  theInput = saved->input;
  global.current = saved->current;
}

ScanSnapshot::ScanSnapshot() : scanner(theScanner), token(::token()), input(theInput), current(global.current) {}

ScanSnapshot::~ScanSnapshot() {
  theScanner = scanner;
  ::token() = token;
  theInput = input;
  global.current = current;
}

// Reported once for the construct skipped: what follows it at the same level (the finally part
// of a skipped try, the rest of the block) is skipped without a report of its own. A level that
// would take the stack below its floor ends the levels of this parse there.
bool ParseNesting::pastLimit(int32_t line, int32_t column) {
  int32_t allowed = limit();
  if (global.parseNesting <= allowed) {
    if (global.stackFloor == 0 || stackAddress() >= global.stackFloor) return false;
    // The calling thread's stack gives out before the levels do: this parse allows the levels
    // reached so far and no more (none is -1, since 0 means no limit of its own).
    allowed = global.parseNesting - 1;
    global.parseNestingLimit = allowed > 0 ? allowed : -1;
  }
  if (!global.parseNestingReported) errorAt(line, column, "nesting.too.deep", intToString(allowed > 0 ? allowed : 0));
  global.parseNestingReported = 1;
  return true;
}
