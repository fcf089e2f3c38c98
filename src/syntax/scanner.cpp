// The token scanner. Positions are byte offsets: a column is the offset of a token's first byte
// from the start of its line, and CR, LF and CR LF bytes each end one line (an escaped line break
// ends none).
#include "syntax/scanner.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "semantic/element_names.h"
#include "support/arena.h"
#include "support/diagnostics.h"
#include "support/encodings.h"
#include "support/fatal_stops.h"
#include "support/global.h"
#include "support/identifiers.h"
#include "support/source_file.h"
#include "support/unicode_classes.h"
#include "syntax/literals.h"
#include "syntax/scanner_input.h"

Token theToken;  // read through token()
ScannerState theScanner;
ScannerInput theInput;

namespace {

constexpr ByteClassTable makeByteClasses() {
  ByteClassTable table{};
  uint8_t* classes = table.classes;
  for (int c = 0; c < 0x80; c++) {
    bool name = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    bool blank = c == ' ' || c == '\t';
    bool white = blank || c == '\f' || c == 0x0B || (c >= 0x1C && c <= 0x1F);
    bool comment = c != '*' && c != '\n' && c != '\r' && c != '\\';
    // The ASCII characters that are parts of names although no letters: the ignorable controls.
    bool ignorable = c <= 0x08 || (c >= 0x0E && c <= 0x1B) || c == 0x7F;
    bool endsName = !name && !ignorable && c != '\\';
    bool inString = (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') || c == '\t';
    bool lineSpace = blank || c == '\n' || c == '\r';
    classes[c] = static_cast<uint8_t>((name ? BYTE_NAME : 0) | (blank ? BYTE_BLANK : 0) | (comment ? BYTE_COMMENT : 0) |
                                      (comment && !white && c != '@' ? BYTE_DOC_PLAIN : 0) |
                                      (endsName ? BYTE_ENDS_NAME : 0) | (inString ? BYTE_STRING : 0) |
                                      (lineSpace ? BYTE_WHITE_SPACE : 0) | (lineSpace || c == '/' ? BYTE_GAP : 0));
  }
  return table;
}

}  // namespace

constexpr ByteClassTable byteClasses = makeByteClasses();

namespace {

// The "-i18napi" names, interned on first use in a compile; null-terminated.
Identifier** i18nNames;
bool i18nNamesMade;

void dropPendingUnits() {
  theInput.pendingIndex = 0;
  theInput.pendingCount = 0;
}

// An undecodable sequence is one bad character: its lead byte and, under UTF-8, the continuation
// bytes that follow it.
int32_t badSequenceLength(const char* text, int32_t available) {
  int32_t n = 1;
  if (theScanner.utf8Text || codesetIsUtf8())
    while (n < available && n < 4 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n++;
  return n;
}

void traceDecoding(const char* bytes, int32_t byteCount, const char16_t* units, int32_t unitCount) {
  std::printf("nextUnicode(): %d bytes (", byteCount);
  for (int32_t i = 0; i < byteCount; i++) std::printf("0x%02x ", static_cast<unsigned char>(bytes[i]));
  std::printf(") converted to %d Unicodes (", unitCount);
  for (int32_t i = 0; i < unitCount; i++) std::printf("\\u%04x ", static_cast<unsigned>(units[i]));
  std::printf(")\n");
}

// Whether the byte at `at` lies inside a character that starts before it. The walk decodes forward
// from a known character start: the current line's, or the one the last walk in this text reached,
// so a scan that meets many such bytes walks each line about once.
bool isInsideCharacter(int32_t at) {
  ScannerState& s = theScanner;
  int32_t p = s.lineStart > 0 ? s.lineStart : 0;
  if (theInput.boundaryText == s.text && theInput.boundary > p && theInput.boundary <= at)
    p = theInput.boundary;
  while (p < at) {
    char16_t units[2];
    int32_t unitCount = 0;
    int32_t taken = decodeNativeCharacter(s.text + p, s.length - p, units, &unitCount);
    p += taken > 0 ? taken : 1;
  }
  theInput.boundaryText = s.text;
  theInput.boundary = p;
  return p > at;
}

// A backslash starts a Unicode escape only behind an even number of backslashes. Under a
// double-byte codeset the first 0x5C byte of the run before it may be the trail byte of a
// character (Big5, Shift-JIS, GBK), which is no backslash; no UTF-8 trail byte is ASCII.
bool escapeMayStartAt(int32_t position) {
  const char* text = theScanner.text;
  int32_t run = position;
  while (run > 0 && text[run - 1] == '\\') run--;
  int32_t backslashes = position - run;
  if (backslashes > 0 && run > 0 && static_cast<unsigned char>(text[run - 1]) >= 0x80 && global.maxCharBytes > 1 &&
      !theScanner.utf8Text && isInsideCharacter(run))
    backslashes--;
  return backslashes % 2 == 0;
}

void markI18nCall(Identifier* id) {
  if (!i18nNamesMade) {
    i18nNamesMade = true;
    const char* list = global.i18nApi;
    int32_t slots = 1;
    for (const char* p = list; *p != '\0'; p++)
      if (*p == ',') slots++;
    i18nNames = arenaNewArray<Identifier*>(&global.mainArena, slots + 1);
    int32_t count = 0;
    for (const char* p = list; *p != '\0';) {
      const char* end = std::strchr(p, ',');
      if (end == nullptr) end = p + std::strlen(p);
      if (end > p) {
        resetNameBuffer();
        for (const char* q = p; q < end; q++) appendNameChar(static_cast<unsigned char>(*q));
        i18nNames[count++] = lookupName(global.nameBuffer, global.nameLength, T_IDENTIFIER);
      }
      p = *end == ',' ? end + 1 : end;
    }
    i18nNames[count] = nullptr;
  }
  for (Identifier** name = i18nNames; *name != nullptr; name++)
    if (*name == id) theScanner.noI18nPending = 1;
}

// The token scanned: where the one before it ended becomes the previous end, here rather than as
// the next scan begins, where the load would wait on the stores just made.
int32_t finish(int32_t kind) {
  ScannerState& s = theScanner;
  s.previousEndLine = s.tokenEndLine;
  s.previousEndColumn = s.tokenEndColumn;
  s.previousCutShort = s.tokenCutShort;
  if (kind != T_EOF) {
    s.tokenEndLine = s.line;
    s.tokenEndColumn = s.position - s.lineStart;
    s.tokenCutShort = s.cutShort;
  }
  s.cutShort = 0;
  s.tokenCount++;
  token().kind = kind;
  token().flags = 0;
  theScanner.deprecatedSeen = theScanner.docDeprecated;
  theScanner.docDeprecated = 0;
  return kind;
}

// Longest match of an operator whose first character has been read: `next` continues it to
// `longer`, `assign` ("=") to `assigned`.
int32_t operatorOf(int32_t single, int32_t next, int32_t longer, int32_t assigned) {
  int32_t c = readChar();
  if (next != 0 && c == next) return longer;
  if (assigned != 0 && c == '=') return assigned;
  unreadChar();
  return single;
}

bool isNoI18nComment(int32_t start) {
  int32_t length = theScanner.position - start;
  return (length == 10 || length == 11) && std::memcmp(theScanner.text + start, "/*NOI18N", 8) == 0;
}

}  // namespace

int32_t readCharSlow() {
  ScannerState& s = theScanner;
  if (theInput.pendingIndex < theInput.pendingCount) {
    theInput.lastCharBytes = 0;
    int32_t unit = theInput.pending[theInput.pendingIndex++];
    if (theInput.pendingIndex == theInput.pendingCount) dropPendingUnits();
    return unit;
  }
  for (;;) {
    int32_t position = s.position;
    if (position >= s.length) {
      s.position = position + 1;
      theInput.lastCharBytes = 1;
      return END_OF_TEXT;
    }
    unsigned char byte = static_cast<unsigned char>(s.text[position]);
    if (byte == '\\') {
      s.position = position + 1;
      theInput.lastCharBytes = 1;
      if (!escapeMayStartAt(position) || position + 1 >= s.length || s.text[position + 1] != 'u') return '\\';
      int32_t value = scanUnicodeEscape();
      if (value < 0) {
        // At the "u" that four hexadecimal digits must follow; once, however often it is read.
        if (s.badEscapeText != s.text || s.badEscapePosition != position) {
          errorAt(s.line, position + 1 - s.lineStart, "unknown.unicode");
          s.badEscapeText = s.text;
          s.badEscapePosition = position;
        }
        markLexicalError();
        return '\\';
      }
      theInput.lastCharBytes = s.position - position;
      return value;
    }
    if (byte < 0x80) {
      s.position = position + 1;
      theInput.lastCharBytes = 1;
      return byte;
    }
    char16_t units[2];
    int32_t unitCount = 0;
    int32_t available = s.length - position;
    int32_t taken = s.utf8Text ? decodeUtf8Character(s.text + position, available, units, &unitCount)
                               : decodeNativeCharacter(s.text + position, available, units, &unitCount);
    if (taken <= 0) {
      // Reported once and skipped; the scan goes on with the next character.
      if (s.utf8Text)
        errorAt(s.line, position - s.lineStart, "unmappable.character", global.sourceEncoding);
      else
        errorAt(s.line, position - s.lineStart, "unknown.multibyte");
      s.position = position + badSequenceLength(s.text + position, available);
      continue;
    }
    if (global.traceLevel & TRACE_GENERAL) traceDecoding(s.text + position, taken, units, unitCount);
    s.position = position + taken;
    theInput.lastCharBytes = taken;
    if (unitCount > 1) {
      theInput.pending[0] = units[1];
      theInput.pendingIndex = 0;
      theInput.pendingCount = 1;
    }
    return units[0];
  }
}

int32_t nextUnicode() {
  return readChar();
}

void unreadChar() {
  if (theInput.lastCharBytes == 0) {
    // The unit came from the pending buffer: it is pending again.
    if (theInput.pendingCount == 0) theInput.pendingCount = theInput.pendingIndex = 1;
    theInput.pendingIndex--;
    return;
  }
  theScanner.position -= theInput.lastCharBytes;
  dropPendingUnits();
}

int32_t scanUnicodeEscape() {
  ScannerState& s = theScanner;
  int32_t start = s.position;
  int32_t p = start;
  while (p < s.length && s.text[p] == 'u') p++;
  int32_t value = 0;
  for (int32_t i = 0; i < 4; i++, p++) {
    int32_t c = p < s.length ? static_cast<unsigned char>(s.text[p]) : END_OF_TEXT;
    if (!isHexDigit(c)) {
      s.position = start;
      return -1;
    }
    value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  s.position = p;
  return value;
}

// Called with the CR or LF just read. An escaped one (\u000a) still ends a line comment, but lines
// and columns count bytes of the text, so that a diagnostic quotes the line its bytes are on.
void newLine(int32_t carriageReturn) {
  ScannerState& s = theScanner;
  if (theInput.lastCharBytes != 1) return;
  s.line++;
  if (carriageReturn) {
    int32_t c = readChar();
    if (c != '\n' || theInput.lastCharBytes != 1) unreadChar();
  }
  s.lineStart = s.position;
}

namespace {

// A name's token: its identifier, marked when it is an i18n call; its kind a keyword's or T_IDENTIFIER.
int32_t nameToken(Identifier* id) {
  token().identifier = id;
  if (global.noI18n && global.i18nApi != nullptr) markI18nCall(id);
  return id->kind;
}

// The plain ASCII name that stands in the text from `start` to `end`. Under -noi18n no name goes
// into the name cache: the fast scan's probe then finds none, and each name read is marked here.
int32_t internInPlace(int32_t start, int32_t end) {
  const char* name = theScanner.text + start;
  int32_t length = end - start;
  if (length <= NAME_CACHE_LONGEST && start + NAME_CACHE_LONGEST <= theScanner.length && !global.noI18n)
    return nameToken(lookupShortAsciiName(name, length));
  return nameToken(lookupAsciiName(name, length, T_IDENTIFIER));
}

}  // namespace

int32_t scanIdentifier(int32_t first) {
  ScannerState& s = theScanner;
  bool collect = s.collectNames != 0;
  resetNameBuffer();
  // The ASCII run that nearly every name is, straight from the text; the character reader goes on
  // from the first byte that may be anything else. A name that starts with a byte of the text and
  // ends at a byte that can be no part of one, or at the end, is interned where it stands.
  bool ended = false;
  if (theInput.pendingCount == 0) {
    bool fromText = theInput.lastCharBytes == 1 && first < 0x80;
    int32_t start = fromText ? s.position - 1 : s.position;
    int32_t end = byteRunEnd(s.position, BYTE_NAME);
    s.position = end;
    ended = end >= s.length || (byteClasses.classes[static_cast<unsigned char>(s.text[end])] & BYTE_ENDS_NAME) != 0;
    if (fromText && ended) {
      return collect ? internInPlace(start, end) : T_IDENTIFIER;
    }
    if (collect) {
      if (!fromText) appendNameChar(static_cast<uint16_t>(first));
      appendNameAscii(s.text + start, end - start);
    }
    // At the end of the text the reader below meets it at once.
    ended = ended && end < s.length;
  } else if (collect) {
    appendNameChar(static_cast<uint16_t>(first));
  }
  // Most names end at a byte that can be no part of one: nothing to read and put back.
  if (!ended) {
    for (;;) {
      int32_t c = readChar();
      if (c == END_OF_TEXT || !isJavaIdentifierPart(c)) break;
      // Ignorable characters stand in a name but are no part of it.
      if (collect && !isIdentifierIgnorable(c)) appendNameChar(static_cast<uint16_t>(c));
    }
    unreadChar();
  }
  if (!collect) return T_IDENTIFIER;
  return nameToken(lookupName(global.nameBuffer, global.nameLength, T_IDENTIFIER));
}

namespace {

// The position the conversion warnings of the support layer take.
ScanPosition tokenPosition(const SourceFile* file) {
  return ScanPosition{token().line, file != nullptr && token().kind != T_EOF && theScanner.text == file->content};
}

// The support layer learns from here where the compile stands; the scanner is set up before any
// compile or evaluation reads a token, and set on every text it reads.
void installPositionHooks() {
  setScanPositionHook(tokenPosition);
  setCompileStateHook(dumpGlobalContext);
}

}  // namespace

void reportHere(const char* key) {
  if (token().kind == T_EOF && afterLexicalError()) return;
  errorAt(token().line, token().column, key);
}

void markLexicalError() {
  theScanner.lexicalErrorToken = theScanner.tokenCount + 1;
}

bool tokenHasLexicalError() {
  return theScanner.lexicalErrorToken == theScanner.tokenCount + 1;
}

bool atBadUnicodeEscape() {
  const ScannerState& s = theScanner;
  return s.badEscapeText == s.text && s.badEscapePosition == s.position - 1;
}

bool afterLexicalError() {
  const ScannerState& s = theScanner;
  return s.lexicalErrorToken != 0 && s.tokenCount - s.lexicalErrorToken <= 1;
}

void initScanner() {
  installPositionHooks();
  initKeywords();
  token() = Token{};
  theScanner = ScannerState{};
  theInput = ScannerInput{};
  i18nNames = nullptr;
  i18nNamesMade = false;
}

void setScanString(const char* text) {
  initScanner();
  global.current = nullptr;
  theScanner = ScannerState{};
  theScanner.text = text;
  theScanner.length = static_cast<int32_t>(std::strlen(text));
  theScanner.collectNames = 1;
}

void setScanSource(SourceFile* file, int32_t offset, int32_t line, int32_t column) {
  installPositionHooks();
  ScannerState& s = theScanner;
  global.current = file;
  s.text = file->content;
  s.length = file->contentLength;
  s.position = offset < s.length ? offset : s.length;
  s.line = line;
  s.lineStart = s.position - column;
  s.pushedBack = 0;
  s.previousEndLine = line;
  s.previousEndColumn = column;
  s.tokenEndLine = line;
  s.tokenEndColumn = column;
  s.tokenCutShort = 0;
  s.semicolonTakenBefore = 0;
  s.cutShort = 0;
  s.previousCutShort = 0;
  s.parenthesisDepth = 0;
  s.noI18nPending = 0;
  s.noI18nDepth = 0;
  s.deprecatedSeen = 0;
  s.docDeprecated = 0;
  s.exemptParenthesisDepth = 0;
  s.lexicalErrorToken = 0;
  s.collectNames = 1;
  s.utf8Text = (file->flags & SOURCE_UTF8) != 0;
  dropPendingUnits();
  theInput.boundaryText = nullptr;
}

void pushBackToken() {
  theScanner.pushedBack = 1;
}

void rescanToken() {
  ScannerState& s = theScanner;
  ScannerState kept = s;
  s.position = theToken.start;
  s.line = theToken.line;
  s.lineStart = theToken.start - theToken.column;
  s.pushedBack = 0;
  dropPendingUnits();
  scanToken();
  // The token keeps what its first scan saw before it.
  s.previousEndLine = kept.previousEndLine;
  s.previousEndColumn = kept.previousEndColumn;
  s.previousCutShort = kept.previousCutShort;
  s.deprecatedSeen = kept.deprecatedSeen;
}

void setNameCollection(int32_t collect) {
  theScanner.collectNames = collect;
}

namespace {

// White space between tokens straight from the text: blanks, and line breaks that stand there as
// CR and LF bytes (newLine's rule); anything else, escaped breaks too, is left to the reader.
void skipWhiteSpaceRun(int32_t p);

// Between most tokens stands one blank or nothing, seen here; longer runs and line breaks take
// the loop.
inline void skipPlainWhiteSpace() {
  ScannerState& s = theScanner;
  if (theInput.pendingCount != 0) return;
  int32_t p = s.position;
  if (p < s.length && s.text[p] == ' ') p++;
  if (p < s.length && (byteClasses.classes[static_cast<unsigned char>(s.text[p])] & BYTE_WHITE_SPACE) != 0) {
    skipWhiteSpaceRun(p);
    return;
  }
  if (p != s.position) {
    s.position = p;
    theInput.lastCharBytes = 1;
  }
}

void skipWhiteSpaceRun(int32_t p) {
  ScannerState& s = theScanner;
  const char* text = s.text;
  int32_t n = s.length;
  while (p < n) {
    char b = text[p];
    if (b == ' ' || b == '\t') {
      p++;
    } else if (b == '\n') {
      s.line++;
      s.lineStart = ++p;
      p = byteRunEnd(p, BYTE_BLANK);
    } else if (b == '\r') {
      s.line++;
      if (++p < n && text[p] == '\n') p++;
      s.lineStart = p;
      p = byteRunEnd(p, BYTE_BLANK);
    } else {
      break;
    }
  }
  if (p != s.position) {
    s.position = p;
    theInput.lastCharBytes = 1;
  }
}

// The tokens of one byte that begin no longer token: what the full scan below makes of them,
// made straight from the text.
constexpr std::array<uint8_t, 128> makeSingleByteTokens() {
  std::array<uint8_t, 128> kinds{};
  kinds['~'] = T_TILDE;
  kinds['?'] = T_QUESTION;
  kinds[','] = T_COMMA;
  kinds[':'] = T_COLON;
  kinds[';'] = T_SEMICOLON;
  kinds['{'] = T_LBRACE;
  kinds['}'] = T_RBRACE;
  kinds['['] = T_LBRACKET;
  kinds[']'] = T_RBRACKET;
  kinds['('] = T_LPAREN;
  kinds[')'] = T_RPAREN;
  return kinds;
}

constexpr std::array<uint8_t, 128> singleByteTokens = makeSingleByteTokens();

// What the fast scan makes of a token's first byte: one table lookup and one jump.
enum StartAction : uint8_t {
  START_SLOW,  // anything else: the full scan
  START_NAME,
  START_DIGIT,
  START_POINT,
  START_SINGLE,    // a token of one byte that begins no longer one, save a parenthesis
  START_PARENTHESIS,
  START_OPERATOR,  // = ! + - * % ^ & | < > /
  START_QUOTE,     // a string literal
  START_APOSTROPHE,  // a character literal
  START_GAP,       // white space, or a "/" that may begin a comment
};

constexpr std::array<uint8_t, 256> makeStartActions() {
  std::array<uint8_t, 256> actions{};
  for (int c = 0; c < 0x80; c++) {
    uint8_t action = START_SLOW;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$') action = START_NAME;
    else if (c >= '0' && c <= '9') action = START_DIGIT;
    else if (c == '.') action = START_POINT;
    else if (c == '(' || c == ')') action = START_PARENTHESIS;
    else if (singleByteTokens[c] != 0) action = START_SINGLE;
    else if (c == '"') action = START_QUOTE;
    else if (c == '\'') action = START_APOSTROPHE;
    for (char op : {'=', '!', '+', '-', '*', '%', '^', '&', '|', '<', '>', '/'})
      if (c == op) action = START_OPERATOR;
    if ((byteClasses.classes[c] & BYTE_GAP) != 0) action = START_GAP;
    actions[c] = action;
  }
  return actions;
}

constexpr std::array<uint8_t, 256> startActions = makeStartActions();

// A byte after the digits of a decimal that the full scan would go on with: a digit, a point, an
// exponent, a suffix, or what may be an escape or a multibyte character.
constexpr std::array<bool, 256> makeDecimalContinuers() {
  std::array<bool, 256> continuers{};
  for (int c = 0; c < 256; c++) continuers[c] = c >= 0x80 || (c >= '0' && c <= '9');
  for (char c : {'.', 'e', 'E', 'd', 'D', 'f', 'F', 'l', 'L', '\\'}) continuers[static_cast<unsigned char>(c)] = true;
  return continuers;
}

constexpr std::array<bool, 256> decimalContinuers = makeDecimalContinuers();

inline bool continuesDecimal(unsigned char b) {
  return decimalContinuers[b];
}

// After a point: no digit (which would make a number), nor what may be an escape or a multibyte
// character.
bool plainNonDigit(unsigned char b) {
  return b < 0x80 && b != '\\' && !isAsciiDigit(b);
}

int32_t scanTokenSlow();

// As takeInPlace and then finish for a token the fast scan took: no literal before its end was
// cut short, and no doc comment stands before it (the full scan takes those, and the token after).
[[gnu::always_inline]] inline int32_t finishInPlace(int32_t start, int32_t end, int32_t kind) {
  ScannerState& s = theScanner;
  Token& t = token();
  int32_t line = s.line;
  int32_t lineStart = s.lineStart;
  t.line = line;
  t.column = start - lineStart;
  t.start = start;
  t.kind = kind;
  t.flags = 0;
  s.position = end;
  s.previousEndLine = s.tokenEndLine;
  s.previousEndColumn = s.tokenEndColumn;
  s.previousCutShort = s.tokenCutShort;
  s.previousUnused = s.tokenUnused;
  s.tokenEndLine = line;
  s.tokenEndColumn = end - lineStart;
  s.tokenCutShort = 0;
  s.tokenUnused = 0;
  s.tokenCount++;
  s.deprecatedSeen = 0;
  return kind;
}

// A token of the bytes from `start` to `end`, taken in place, as the full scan leaves its state.
void takeInPlace(int32_t start, int32_t end) {
  token().line = theScanner.line;
  token().column = start - theScanner.lineStart;
  token().start = start;
  theScanner.position = end;
  theInput.lastCharBytes = 1;
}

}  // namespace

namespace {

// A byte after a token that the token's scan may read on into: a backslash (a Unicode escape may
// continue the token) or a byte of a multibyte character.
bool mayContinueToken(const char* text, int32_t at, int32_t length) {
  if (at >= length) return false;
  auto b = static_cast<unsigned char>(text[at]);
  return b == '\\' || b >= 0x80;
}

// The end of a number that starts at `p` (a digit, or a point before one), as scanNumber takes it;
// -1 for one that it would report or that goes on past plain bytes.
int32_t plainNumberEnd(const char* text, int32_t p, int32_t length) {
  auto at = [&](int32_t i) { return i < length ? static_cast<unsigned char>(text[i]) : 0; };
  bool floating = false;
  if (at(p) == '0' && (at(p + 1) | 0x20) == 'x') {
    p += 2;
    if (!isHexDigit(at(p))) return -1;
    while (isHexDigit(at(p))) p++;
    if (at(p) == '.') return -1;
  } else {
    for (;; p++) {
      if (at(p) == '.') {
        floating = true;
      } else if (!isAsciiDigit(at(p))) {
        break;
      }
    }
    int32_t c = at(p) | 0x20;
    if (c == 'e' || c == 'd' || c == 'f') floating = true;
    if (floating) {
      if (c == 'e') {
        p++;
        if (at(p) == '+' || at(p) == '-') p++;
        if (!isAsciiDigit(at(p))) return -1;
        while (isAsciiDigit(at(p))) p++;
        c = at(p) | 0x20;
      }
      if (c == 'f' || c == 'd') p++;
      return mayContinueToken(text, p, length) ? -1 : p;
    }
  }
  if ((at(p) | 0x20) == 'l') p++;
  return mayContinueToken(text, p, length) ? -1 : p;
}

// The end of a line comment at p (its line break), or -1 where the token scan must take it: a
// backslash may be an escaped line break, and the end of the text a warning.
int32_t plainLineCommentEnd(const char* text, int32_t p, int32_t length) {
  int32_t end = byteRunEnd(p + 2, BYTE_COMMENT);
  while (end < length && text[end] == '*') end = byteRunEnd(end + 1, BYTE_COMMENT);
  if (end >= length || (text[end] != '\n' && text[end] != '\r')) return -1;
  return end;
}

// The end of a block comment at p, counting its line breaks into *line and *lineStart, or -1
// (nothing counted) where the token scan must take it: an escape or a byte past ASCII, no end, or
// a doc comment with an "@", whose scan notes its tags ("/**/" is an empty comment, no doc comment).
int32_t plainBlockCommentEnd(const char* text, int32_t p, int32_t length, int32_t* line, int32_t* lineStart) {
  bool doc = p + 2 < length && text[p + 2] == '*' && !(p + 3 < length && text[p + 3] == '/');
  int32_t end = p + 2;
  int32_t endLine = *line;
  int32_t endLineStart = *lineStart;
  for (;;) {
    end = byteRunEnd(end, BYTE_COMMENT);
    if (end >= length) return -1;
    char c = text[end];
    if (c == '*') {
      end++;
      if (end < length && text[end] == '/') break;
    } else if (c == '\n' || c == '\r') {
      end += c == '\r' && end + 1 < length && text[end + 1] == '\n' ? 2 : 1;
      endLine++;
      endLineStart = end;
    } else {
      return -1;
    }
  }
  if (doc && std::memchr(text + p + 3, '@', end - (p + 3)) != nullptr) return -1;
  *line = endLine;
  *lineStart = endLineStart;
  return end + 1;
}

// The end of a comment or a "/" operator at p, or -1 where the token scan must take it; the
// comment's line breaks are counted into *line and *lineStart.
int32_t slashEnd(const char* text, int32_t p, int32_t length, int32_t* line, int32_t* lineStart, bool* divides) {
  if (p + 1 >= length) return -1;
  if (text[p + 1] == '/') return plainLineCommentEnd(text, p, length);
  if (text[p + 1] == '*') return plainBlockCommentEnd(text, p, length, line, lineStart);
  *divides = true;
  return mayContinueToken(text, p + 1, length) ? -1 : p + 1;
}

// The last group of a skip closed at `at`, where the scanner stands past it: its closer is the
// current token, as the token scan leaves it, save that the end before it stays the one before
// the skip (the closer is no token of a scan).
bool closeInPlace(int32_t at, int32_t kind) {
  ScannerState& s = theScanner;
  takeInPlace(at, at + 1);
  int32_t previousLine = s.previousEndLine;
  int32_t previousColumn = s.previousEndColumn;
  int32_t previousCutShort = s.previousCutShort;
  finish(kind);
  s.previousEndLine = previousLine;
  s.previousEndColumn = previousColumn;
  s.previousCutShort = previousCutShort;
  return true;
}

// The declaration skip stopped at `at`, the start of a token (or of white space before one): the
// scanner is left there, the last token taken (none when tokenEnd is negative) as the one before.
// Out of line: the skip's place stays in registers, never in memory a call could reach.
[[gnu::noinline]] bool leaveSkip(int32_t at, int32_t line, int32_t lineStart, int32_t parentheses, int32_t tokenEnd,
                                 int32_t tokenLine, int32_t tokenLineStart) {
  ScannerState& s = theScanner;
  if (tokenEnd > lineStart) {
    tokenLine = line;
    tokenLineStart = lineStart;
  }
  s.position = at;
  s.line = line;
  s.lineStart = lineStart;
  s.parenthesisDepth += parentheses;
  theInput.lastCharBytes = 1;
  if (tokenEnd >= 0) {
    s.tokenEndLine = tokenLine;
    s.tokenEndColumn = tokenEnd - tokenLineStart;
    s.tokenCutShort = 0;
  }
  return false;
}

// White space and comments straight from the text from `p`, which begins a run of them or a "/":
// blanks, line breaks that stand there as CR and LF bytes (newLine's rule), and comments of plain
// bytes; anything else, escaped breaks too, is left to the full scan. The scanner is left at the
// place returned, which a comment still begins where the full scan must take it.
int32_t skipGapInPlace(const char* text, int32_t length, int32_t p) {
  ScannerState& s = theScanner;
  int32_t line = s.line;
  int32_t lineStart = s.lineStart;
  while (p < length) {
    char b = text[p];
    int32_t end = -1;
    if (b == ' ' || b == '\t') {
      end = byteRunEnd(p + 1, BYTE_BLANK);
    } else if (b == '\n') {
      // With the indentation of the next line.
      line++;
      lineStart = p + 1;
      end = byteRunEnd(p + 1, BYTE_BLANK);
    } else if (b == '\r') {
      line++;
      end = p + 1 < length && text[p + 1] == '\n' ? p + 2 : p + 1;
      lineStart = end;
    } else if (b == '/' && p + 1 < length && text[p + 1] == '/') {
      end = plainLineCommentEnd(text, p, length);
    } else if (b == '/' && p + 1 < length && text[p + 1] == '*' && !global.noI18n) {
      // Under -noi18n a comment may be a mark, which the full scan reads. Its line breaks go to
      // copies: the place itself stays in registers.
      int32_t endLine = line;
      int32_t endLineStart = lineStart;
      end = plainBlockCommentEnd(text, p, length, &endLine, &endLineStart);
      line = endLine;
      lineStart = endLineStart;
    }
    if (end < 0) break;
    p = end;
  }
  s.line = line;
  s.lineStart = lineStart;
  s.position = p;
  return p;
}

}  // namespace

namespace {

// An operator's token from its bytes at `p`, the first of them one of = ! + - * % ^ & | < > /;
// the length taken goes to *length. 0 when the scan must read on as characters: a byte it looks
// at may be an escape or a multibyte character, or "/" begins a comment.
[[gnu::always_inline]] inline int32_t operatorInPlace(const char* text, int32_t p, int32_t length, int32_t* taken) {
  // The byte at `at` as the character reader would give it, 0 at the end; -1 when it may be more.
  auto byteAt = [&](int32_t at) -> int32_t {
    if (at >= length) return 0;
    auto b = static_cast<unsigned char>(text[at]);
    return b < 0x80 && b != '\\' ? b : -1;
  };
  int32_t c = static_cast<unsigned char>(text[p]);
  int32_t n = byteAt(p + 1);
  if (n < 0) return 0;
  *taken = 1;
  auto pair = [&](int32_t single, int32_t doubled, int32_t longer, int32_t assigned) {
    if (doubled != 0 && n == c) {
      *taken = 2;
      return longer;
    }
    if (assigned != 0 && n == '=') {
      *taken = 2;
      return assigned;
    }
    return single;
  };
  switch (c) {
    case '=': return pair(T_ASSIGN, '=', T_EQ, 0);
    case '!': return pair(T_NOT, 0, 0, T_NE);
    case '+': return pair(T_PLUS, '+', T_INCREMENT, T_PLUS_ASSIGN);
    case '-': return pair(T_MINUS, '-', T_DECREMENT, T_MINUS_ASSIGN);
    case '*': return pair(T_STAR, 0, 0, T_STAR_ASSIGN);
    case '%': return pair(T_REM, 0, 0, T_REM_ASSIGN);
    case '^': return pair(T_XOR, 0, 0, T_XOR_ASSIGN);
    case '&': return pair(T_AND, '&', T_ANDAND, T_AND_ASSIGN);
    case '|': return pair(T_OR, '|', T_OROR, T_OR_ASSIGN);
    case '/':
      if (n == '/' || n == '*') return 0;
      return pair(T_DIV, 0, 0, T_DIV_ASSIGN);
    case '<': {
      if (n != '<') return pair(T_LT, 0, 0, T_LE);
      int32_t third = byteAt(p + 2);
      if (third < 0) return 0;
      *taken = third == '=' ? 3 : 2;
      return third == '=' ? T_SHL_ASSIGN : T_SHL;
    }
    case '>': {
      if (n != '>') return pair(T_GT, 0, 0, T_GE);
      int32_t third = byteAt(p + 2);
      if (third < 0) return 0;
      if (third == '=') {
        *taken = 3;
        return T_SHR_ASSIGN;
      }
      if (third != '>') {
        *taken = 2;
        return T_SHR;
      }
      int32_t fourth = byteAt(p + 3);
      if (fourth < 0) return 0;
      *taken = fourth == '=' ? 4 : 3;
      return fourth == '=' ? T_USHR_ASSIGN : T_USHR;
    }
    default:
      return 0;
  }
}

}  // namespace

namespace {

// The end of an octal int of up to ten digits or a hexadecimal one of up to seven at `p` (its
// "0"), whose value no range check can refuse, ended by a byte that neither continues a number
// nor may be an escape; its value goes to *value. 0 for any other number.
int32_t octalOrHexInt(const char* text, int32_t p, int32_t length, int64_t* value) {
  int32_t q = p + 1;
  int32_t radix = 8;
  int32_t longest = 10;
  if (q < length && (text[q] | 0x20) == 'x') {
    radix = 16;
    longest = 7;
    q++;
  }
  int32_t first = q;
  int64_t sum = 0;
  for (; q < length && q - first <= longest; q++) {
    auto c = static_cast<unsigned char>(text[q]);
    int32_t digit = isAsciiDigit(c) ? c - '0' : radix == 16 && isHexDigit(c) ? (c | 0x20) - 'a' + 10 : -1;
    if (digit < 0 || digit >= radix) break;
    sum = sum * radix + digit;
  }
  if (q == first || q - first > longest || q >= length) return 0;
  auto next = static_cast<unsigned char>(text[q]);
  if (continuesDecimal(next) || (radix == 16 && isHexDigit(next))) return 0;
  *value = sum;
  return q;
}

// Any number at `p` but a short decimal int: an octal or hexadecimal int that no range check can
// refuse, or any other converted as the full scan converts it, a conversion's report at the token.
[[gnu::noinline]] int32_t longerNumberToken(const char* text, int32_t p, int32_t length) {
  ScannerState& s = theScanner;
  Token& t = token();
  int32_t end;
  if (text[p] == '0') {
    end = octalOrHexInt(text, p, length, &t.integerValue);
    if (end > 0) {
      resetNameBuffer();
      t.literalType = T_INT;
      return finishInPlace(p, end, T_INTEGER);
    }
  }
  end = plainNumberEnd(text, p, length);
  if (end < 0) return scanTokenSlow();
  t.line = s.line;
  t.column = p - s.lineStart;
  t.start = p;
  return finishInPlace(p, end, numberInPlace(text + p, end - p));
}

// A number whose first byte (a digit, or a point before one) is at `p`, taken in place where its
// bytes are plain. A decimal int of up to nine digits, which no overflow check can refuse, or a
// lone 0, ended by a byte that neither continues a number nor may be an escape, is the common one,
// taken here with no call; any other takes longerNumberToken.
[[gnu::noinline]] int32_t numberToken(const char* text, int32_t p, int32_t length) {
  auto b = static_cast<unsigned char>(text[p]);
  int32_t end = p + 1;
  if (b != '.') {
    int64_t value = b - '0';
    if (b != '0')
      while (end < length && end - p < 9 && isAsciiDigit(text[end])) value = value * 10 + (text[end++] - '0');
    if (end < length && !continuesDecimal(static_cast<unsigned char>(text[end])) &&
        !(b == '0' && (text[end] | 0x20) == 'x')) {
      Token& t = token();
      resetNameBuffer();
      t.integerValue = value;
      t.literalType = T_INT;
      return finishInPlace(p, end, T_INTEGER);
    }
  }
  return longerNumberToken(text, p, length);
}

}  // namespace

namespace {

// The cold ends of the fast scan below, each the whole rest of a token's scan, so that the fast
// scan returns from no call and keeps its place in scratch registers, saving none.
[[gnu::noinline]] int32_t nameTokenInPlace(int32_t start, int32_t end) {
  return finishInPlace(start, end, theScanner.collectNames ? internInPlace(start, end) : T_IDENTIFIER);
}

[[gnu::noinline]] int32_t stringTokenInPlace(const char* text, int32_t start, int32_t end) {
  if (theScanner.collectNames) {
    resetNameBuffer();
    appendNameAscii(text + start + 1, end - 1 - (start + 1));
  }
  return finishInPlace(start, end, T_STRING);
}

// A string literal from `start` whose characters stand for themselves up to the backslash at
// `end`, taken in place where every escape in it is a plain one and it ends on its line.
[[gnu::noinline]] int32_t escapedStringInPlace(const char* text, int32_t start, int32_t end) {
  bool collect = theScanner.collectNames != 0;
  int32_t length = theScanner.length;
  if (collect) {
    resetNameBuffer();
    appendNameAscii(text + start + 1, end - (start + 1));
  }
  for (;;) {
    int32_t value = end + 1 < length ? plainEscapeValue(static_cast<unsigned char>(text[end + 1])) : -1;
    if (value < 0) return scanTokenSlow();
    int32_t next = byteRunEnd(end + 2, BYTE_STRING);
    if (collect) {
      appendNameChar(static_cast<uint16_t>(value));
      appendNameAscii(text + end + 2, next - (end + 2));
    }
    end = next;
    if (end >= length || (text[end] != '"' && text[end] != '\\')) return scanTokenSlow();
    if (text[end] == '"') return finishInPlace(start, end + 1, T_STRING);
  }
}

// A character literal from `start` of one character that stands for itself or a plain escape,
// taken in place; any other is the literal scan's.
[[gnu::noinline]] int32_t charTokenInPlace(const char* text, int32_t start, int32_t length) {
  int32_t value = -1;
  int32_t end = start + 3;
  if (end < length) {
    auto c = static_cast<unsigned char>(text[start + 1]);
    if (c == '\\') {
      value = plainEscapeValue(static_cast<unsigned char>(text[start + 2]));
      end++;
    } else if (c != '\'' && ((byteClasses.classes[c] & BYTE_STRING) != 0 || c == '"')) {
      value = c;
    }
  }
  if (value < 0 || end > length || text[end - 1] != '\'' || global.noI18n) return scanTokenSlow();
  Token& t = token();
  t.integerValue = value;
  t.literalType = T_CHAR;
  if (theScanner.collectNames) {
    resetNameBuffer();
    appendNameChar(static_cast<uint16_t>(value));
  }
  return finishInPlace(start, end, T_INTEGER);
}

// A name from `p` whose sixteen bytes are `bytes`: taken from the cache in place when it is there
// and shorter than sixteen bytes, else by nameTokenInPlace or the full scan.
[[gnu::always_inline]] inline int32_t nameTokenAt(const char* text, int32_t p, int32_t length, __m128i bytes) {
  int32_t run = __builtin_ctz(~nameByteBits(bytes));
  int32_t end = p + run;
  if (run == 16) {
    end = byteRunEnd(end, BYTE_NAME);
    if (end < length && (byteClasses.classes[static_cast<unsigned char>(text[end])] & BYTE_ENDS_NAME) == 0)
      return scanTokenSlow();
    return nameTokenInPlace(p, end);
  }
  if ((byteClasses.classes[static_cast<unsigned char>(text[end])] & BYTE_ENDS_NAME) == 0) return scanTokenSlow();
  // A scan that collects no names makes no keywords either.
  if (!theScanner.collectNames) return finishInPlace(p, end, T_IDENTIFIER);
  Identifier* id;
  if (!cachedLoadedAsciiName(run, bytes, &id)) return nameTokenInPlace(p, end);
  token().identifier = id;
  return finishInPlace(p, end, id->kind);
}

}  // namespace

namespace {

// The common tokens first, with nothing pending and the bytes plain: a name that ends at a byte no
// name goes on with, a short decimal int, a point before no digit, the one-byte separators and the
// operators, from `p`, where white space and comments have been skipped. Everything else, and
// every case with a backslash, a byte of a multibyte character or the end of the text after it,
// takes the full scan. The scanner's place is kept in locals here and stored once: the stores of a
// token would otherwise make every access read it again. White space and a "/" take tokenAfterGap,
// save after that has skipped the gap, where a "/" is the operator or a comment the full scan takes.
int32_t tokenAfterGap(int32_t p);

template <bool AFTER_GAP>
[[gnu::always_inline]] inline int32_t tokenAt(int32_t p) {
  ScannerState& s = theScanner;
  const char* text = s.text;
  const int32_t length = s.length;
  if (p >= length) return scanTokenSlow();
  auto b = static_cast<unsigned char>(text[p]);
  int32_t end = p + 1;
  int32_t kind;
  switch (startActions[b]) {
    case START_NAME:
      if (p + 16 <= length) return nameTokenAt(text, p, length, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p)));
      end = byteRunEnd(p + 1, BYTE_NAME);
      if (end < length && (byteClasses.classes[static_cast<unsigned char>(text[end])] & BYTE_ENDS_NAME) == 0)
        return scanTokenSlow();
      return nameTokenInPlace(p, end);
    case START_POINT:
      if (end < length && plainNonDigit(static_cast<unsigned char>(text[end]))) {
        kind = T_DOT;
        break;
      }
      if (end >= length || !isAsciiDigit(text[end])) return scanTokenSlow();
      [[fallthrough]];  // a number
    case START_DIGIT:
      if (!s.collectNames) return scanTokenSlow();
      return numberToken(text, p, length);
    case START_SINGLE:
      kind = singleByteTokens[b];
      break;
    case START_PARENTHESIS:
      // -noi18n's exempt calls are counted in the full scan.
      if (global.noI18n) return scanTokenSlow();
      s.parenthesisDepth += b == '(' ? 1 : -1;
      kind = b == '(' ? T_LPAREN : T_RPAREN;
      break;
    case START_GAP:
      if (!AFTER_GAP) return tokenAfterGap(p);
      if (b != '/') return scanTokenSlow();
      [[fallthrough]];
    case START_OPERATOR: {
      int32_t taken = 0;
      kind = operatorInPlace(text, p, length, &taken);
      if (kind == 0) return scanTokenSlow();
      end = p + taken;
      break;
    }
    case START_QUOTE:
      // A string of characters that stand for themselves; an escape, a character past ASCII or a
      // line break takes the full scan, as -noi18n's check of every string does.
      end = byteRunEnd(p + 1, BYTE_STRING);
      if (end >= length || global.noI18n) return scanTokenSlow();
      if (text[end] == '"') return stringTokenInPlace(text, p, end + 1);
      if (text[end] == '\\') return escapedStringInPlace(text, p, end);
      return scanTokenSlow();
    case START_APOSTROPHE:
      return charTokenInPlace(text, p, length);
    case START_SLOW:
      return scanTokenSlow();
    default:
      __builtin_unreachable();
  }
  return finishInPlace(p, end, kind);
}

[[gnu::noinline]] int32_t tokenAfterGap(int32_t p) {
  return tokenAt<true>(skipGapInPlace(theScanner.text, theScanner.length, p));
}

}  // namespace

// Between most tokens stands one blank or nothing, taken here; longer runs, line breaks and
// comments take skipGapInPlace on a path of their own (tokenAt's START_GAP).
int32_t scanToken() {
  ScannerState& s = theScanner;
  // One test for both rare cases: a token put back, and decoded units pending.
  if ((s.pushedBack | theInput.pendingCount) != 0) {
    if (!s.pushedBack) return scanTokenSlow();
    s.pushedBack = 0;
    return token().kind;
  }
  int32_t p = s.position;
  if (p < s.length && s.text[p] == ' ') p++;
  return tokenAt<false>(p);
}

namespace {

int32_t scanTokenSlow() {
  ScannerState& s = theScanner;
  Token& t = token();
  for (;;) {
    skipPlainWhiteSpace();
    int32_t start = s.position;
    int32_t c = readChar();
    switch (c) {
      case ' ':
      case '\t':
        continue;
      case '\n':
        newLine(0);
        continue;
      case '\r':
        newLine(1);
        continue;
      default:
        break;
    }
    t.line = s.line;
    t.column = start - s.lineStart;
    t.start = start;
    switch (c) {
      case '~': return finish(T_TILDE);
      case '?': return finish(T_QUESTION);
      case ',': return finish(T_COMMA);
      case ':': return finish(T_COLON);
      case ';': return finish(T_SEMICOLON);
      case '{': return finish(T_LBRACE);
      case '}': return finish(T_RBRACE);
      case '[': return finish(T_LBRACKET);
      case ']': return finish(T_RBRACKET);
      case '(':
        s.parenthesisDepth++;
        if (global.noI18n && s.noI18nPending) {
          s.exemptParenthesisDepth = s.parenthesisDepth;
          s.noI18nPending = 0;
        }
        return finish(T_LPAREN);
      case ')':
        if (global.noI18n && s.exemptParenthesisDepth == s.parenthesisDepth) s.exemptParenthesisDepth = 0;
        s.parenthesisDepth--;
        return finish(T_RPAREN);
      case '=': return finish(operatorOf(T_ASSIGN, '=', T_EQ, 0));
      case '!': return finish(operatorOf(T_NOT, 0, 0, T_NE));
      case '+': return finish(operatorOf(T_PLUS, '+', T_INCREMENT, T_PLUS_ASSIGN));
      case '-': return finish(operatorOf(T_MINUS, '-', T_DECREMENT, T_MINUS_ASSIGN));
      case '*': return finish(operatorOf(T_STAR, 0, 0, T_STAR_ASSIGN));
      case '%': return finish(operatorOf(T_REM, 0, 0, T_REM_ASSIGN));
      case '^': return finish(operatorOf(T_XOR, 0, 0, T_XOR_ASSIGN));
      case '&': return finish(operatorOf(T_AND, '&', T_ANDAND, T_AND_ASSIGN));
      case '|': return finish(operatorOf(T_OR, '|', T_OROR, T_OR_ASSIGN));
      case '<': {
        int32_t kind = operatorOf(T_LT, '<', T_SHL, T_LE);
        if (kind == T_SHL) kind = operatorOf(T_SHL, 0, 0, T_SHL_ASSIGN);
        return finish(kind);
      }
      case '>': {
        int32_t kind = operatorOf(T_GT, '>', T_SHR, T_GE);
        if (kind == T_SHR) kind = operatorOf(T_SHR, '>', T_USHR, T_SHR_ASSIGN);
        if (kind == T_USHR) kind = operatorOf(T_USHR, 0, 0, T_USHR_ASSIGN);
        return finish(kind);
      }
      case '/': {
        int32_t next = readChar();
        if (next == '*') {
          skipBlockComment();
          if (global.noI18n && isNoI18nComment(start)) {
            char mark = s.text[start + 8];
            if (mark == '*') {
              s.noI18nPending = 1;
              s.exemptParenthesisDepth = 0;
            } else if (mark == '+') {
              s.noI18nDepth++;
            } else if (mark == '-') {
              s.noI18nDepth--;
            }
          }
          continue;
        }
        if (next == '/') {
          skipLineComment();
          continue;
        }
        if (next == '=') return finish(T_DIV_ASSIGN);
        unreadChar();
        return finish(T_DIV);
      }
      case '.': {
        int32_t next = readChar();
        unreadChar();
        return finish(isAsciiDigit(next) ? scanNumber('.') : T_DOT);
      }
      case '"': return finish(scanStringLiteral());
      case '\'': return finish(scanCharLiteral());
      case END_OF_TEXT:
        // What is missing at the end of the file is missing just past its last token, on that
        // token's line, not on a line after the last.
        unreadChar();
        t.line = s.tokenEndLine;
        t.column = s.tokenEndColumn;
        return finish(T_EOF);
      default:
        break;
    }
    if (isAsciiDigit(c)) return finish(scanNumber(c));
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_') return finish(scanIdentifier(c));
    if (isJavaIdentifierStart(c)) return finish(scanIdentifier(c));
    // The language's white space is only blanks, tabs, form feeds and line breaks; a Ctrl-Z is
    // dropped as the very last character of a file.
    if (c == '\f') continue;
    if (c == CONTROL_Z && theInput.pendingCount == 0 && s.position >= s.length) continue;
    // The backslash of a malformed Unicode escape is reported with the escape.
    // At the character's first byte (its escape's backslash).
    if (c != '\\' || !atBadUnicodeEscape())
      errorAt(s.line, s.position - theInput.lastCharBytes - s.lineStart, "unknown.char", printableChar(static_cast<uint16_t>(c)), intToString(c));
    markLexicalError();
    return finish(T_ERROR);
  }
}

// The bytes of operators, which the skip below takes as runs: none begins a comment, a literal or
// a group, and no operator goes on past a byte outside this set.
constexpr std::array<bool, 128> makeOperatorBytes() {
  std::array<bool, 128> bytes{};
  for (char c : {'=', '!', '+', '-', '*', '%', '^', '&', '|', '<', '>', '~', '?', ',', ':', ';'})
    bytes[static_cast<unsigned char>(c)] = true;
  return bytes;
}

constexpr std::array<bool, 128> operatorBytes = makeOperatorBytes();

// What the skip below does at a byte: one table lookup and one jump in place of a chain of tests.
enum SkipAction : uint8_t {
  SKIP_STOP,  // anything the token scan must take: a backslash, a byte past ASCII, "@", "#" ...
  SKIP_BLANK,
  SKIP_LINE_BREAK,
  SKIP_NAME,
  SKIP_DIGIT,
  SKIP_POINT,
  SKIP_QUOTE,
  SKIP_SLASH,
  SKIP_OPERATOR,
  SKIP_OPENER,
  SKIP_CLOSER,
};

constexpr std::array<uint8_t, 256> makeSkipActions() {
  std::array<uint8_t, 256> actions{};
  for (int c = 0; c < 0x80; c++) {
    uint8_t action = SKIP_STOP;
    if (c == ' ' || c == '\t') action = SKIP_BLANK;
    else if (c == '\n' || c == '\r') action = SKIP_LINE_BREAK;
    else if (c >= '0' && c <= '9') action = SKIP_DIGIT;
    else if ((byteClasses.classes[c] & BYTE_NAME) != 0) action = SKIP_NAME;
    else if (c == '.') action = SKIP_POINT;
    else if (c == '"' || c == '\'') action = SKIP_QUOTE;
    else if (c == '/') action = SKIP_SLASH;
    else if (operatorBytes[c]) action = SKIP_OPERATOR;
    else if (c == '{' || c == '(' || c == '[') action = SKIP_OPENER;
    else if (c == '}' || c == ')' || c == ']') action = SKIP_CLOSER;
    actions[c] = action;
  }
  return actions;
}

constexpr std::array<uint8_t, 256> skipActions = makeSkipActions();

// The bits of the sixteen bytes from `at` that a run the skip takes whole must end before: a line
// break, a quote, a slash, a bracket of any kind, a tab or a "|" (where the run may end as well),
// and every byte the skip stops at (a control, a byte past ASCII, a backslash, "@", "#", "`",
// DEL); and a digit or point followed by an exponent or a radix mark, where a number may be one
// that the token scan reports. Between such bytes stand only names, plain numbers, operators and
// blanks, which the skip would take one by one.
inline uint32_t skipRunStops(const char* at) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
  auto is = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  auto masked = [](__m128i x, int mask) { return _mm_and_si128(x, _mm_set1_epi8(static_cast<char>(mask))); };
  // One more than each byte, below a blank as signed bytes: the controls, DEL and every byte past ASCII.
  __m128i stops = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(1)), _mm_set1_epi8(' ' + 1));
  __m128i even = masked(bytes, 0xFE);                   // '"' '#', '(' ')'
  stops = _mm_or_si128(stops, _mm_or_si128(is(even, '"'), is(even, '(')));
  stops = _mm_or_si128(stops, is(masked(bytes, 0xF7), '\''));  // '\'' '/'
  __m128i folded = masked(bytes, 0xDF);                 // '@' '`', '[' '{', '\\' '|', ']' '}'
  __m128i brackets = _mm_cmplt_epi8(_mm_add_epi8(folded, _mm_set1_epi8(static_cast<char>(0x80 - '['))), _mm_set1_epi8(-128 + 3));
  stops = _mm_or_si128(stops, _mm_or_si128(brackets, is(folded, '@')));
  __m128i digits = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0'))), _mm_set1_epi8(-128 + 10));
  __m128i nextLower = _mm_or_si128(next, _mm_set1_epi8(0x20));
  __m128i marks = _mm_or_si128(is(nextLower, 'e'), is(nextLower, 'x'));
  stops = _mm_or_si128(stops, _mm_and_si128(_mm_or_si128(digits, is(bytes, '.')), marks));
  return static_cast<uint32_t>(_mm_movemask_epi8(stops));
}

// From `p`, the start of a token or of blanks, the place where a run of bytes that the skip would
// take one by one ends at a byte that begins a token of its own (a line break, a quote, a slash or
// a bracket), the end of its last token into *tokenEnd; `p` itself when the run ends otherwise
// (the byte-by-byte skip then goes on), *retryFrom then past the byte it ended at.
inline int32_t skipPlainRun(const char* text, int32_t length, int32_t p, int32_t* tokenEnd, int32_t* retryFrom) {
  int32_t q = p;
  for (; q + 17 <= length; q += 16) {
    uint32_t stops = skipRunStops(text + q);
    if (stops == 0) continue;
    q += __builtin_ctz(stops);
    uint8_t action = skipActions[static_cast<unsigned char>(text[q])];
    if (action == SKIP_STOP || action == SKIP_DIGIT || action == SKIP_POINT) break;
    if (q > p) {
      int32_t last = q - 1;
      while (last >= p && (text[last] == ' ' || text[last] == '\t')) last--;
      if (last >= p) *tokenEnd = last + 1;
    }
    return q;
  }
  *retryFrom = q + 1;
  return p;
}

// The end of a string or character literal whose quote is at `p`, when every character between the
// quotes stands for itself or is a plain escape; -1 otherwise (a line break, a Unicode escape, an
// octal escape past its digits is fine, anything odd is the literal scan's to report).
int32_t plainLiteralEnd(const char* text, int32_t p, int32_t length) {
  char quote = text[p];
  if (quote == '"') {
    // The common string, of characters that stand for themselves, sixteen bytes at a time.
    int32_t end = byteRunEnd(p + 1, BYTE_STRING);
    if (end < length && text[end] == '"') return end + 1;
  }
  int32_t characters = 0;
  for (int32_t i = p + 1; i < length; characters++) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b == static_cast<unsigned char>(quote)) {
      // A character literal holds exactly one character.
      return quote == '"' || characters == 1 ? i + 1 : -1;
    }
    if (b == '\\') {
      if (i + 1 >= length) return -1;
      auto e = static_cast<unsigned char>(text[i + 1]);
      if (e == 'b' || e == 't' || e == 'n' || e == 'f' || e == 'r' || e == '"' || e == '\'' || e == '\\') {
        i += 2;
      } else if (e >= '0' && e <= '7') {
        int32_t digits = e <= '3' ? 3 : 2;
        i += 2;
        for (int32_t d = 1; d < digits && i < length && text[i] >= '0' && text[i] <= '7'; d++) i++;
      } else {
        return -1;
      }
      continue;
    }
    if ((byteClasses.classes[b] & BYTE_STRING) == 0 && b != '"' && b != '\'') return -1;
    i++;
  }
  return -1;
}

// What a closer does to the groups the skip has open, innermost last: a brace closes the
// parentheses and brackets open inside its braces too; one that finds no braces open is the token
// scan's to put back (CLOSER_STOPS). CLOSER_ENDS when it closed the last group.
enum CloserTaken { CLOSER_TAKEN, CLOSER_STOPS, CLOSER_ENDS };

inline CloserTaken takeCloser(CloserStack* closers, int32_t kind) {
  if (kind == T_RBRACE) {
    while (closers->top() != T_RBRACE && closers->size() > 1) closers->pop();
    if (closers->top() != T_RBRACE) return CLOSER_STOPS;
  }
  if (closers->top() == kind) {
    closers->pop();
    if (closers->empty()) return CLOSER_ENDS;
  }
  return CLOSER_TAKEN;
}

}  // namespace

bool skipGroupsInPlace(CloserStack* closers) {
  ScannerState& s = theScanner;
  if (s.pushedBack || theInput.pendingCount != 0 || s.collectNames || global.noI18n) return false;
  const char* text = s.text;
  int32_t length = s.length;
  int32_t p = s.position, line = s.line, lineStart = s.lineStart, parentheses = 0;
  // The end of the last token taken (-1 for none), and its line, noted only as a line break or a
  // comment moves past the line it ended on: a token that ends past the current line's start ends
  // on the current line.
  int32_t tokenEnd = -1, tokenLine = line, tokenLineStart = lineStart;
  auto lineMovesOn = [&]() {
    if (tokenEnd > lineStart) {
      tokenLine = line;
      tokenLineStart = lineStart;
    }
  };
  // Leaves the scanner at `at`, the start of a token (or of white space before one).
  auto stop = [&](int32_t at) __attribute__((always_inline)) {
    return leaveSkip(at, line, lineStart, parentheses, tokenEnd, tokenLine, tokenLineStart);
  };
  // Runs of names, plain numbers, operators and blanks are taken sixteen bytes at a time
  // (skipPlainRun), from a name on; after a run that ended otherwise, from past where it ended.
  int32_t runsFrom = p;
  while (p < length) {
    auto b = static_cast<unsigned char>(text[p]);
    // One blank between tokens, the most common gap, without a jump.
    if (b == ' ' && p + 1 < length) b = static_cast<unsigned char>(text[++p]);
    switch (skipActions[b]) {
      case SKIP_BLANK:
        // A longer run (indentation) at a time.
        if (++p < length && (text[p] == ' ' || text[p] == '\t')) p = byteRunEnd(p, BYTE_BLANK);
        break;
      case SKIP_LINE_BREAK:
        lineMovesOn();
        p += b == '\r' && p + 1 < length && text[p + 1] == '\n' ? 2 : 1;
        line++;
        lineStart = p;
        break;
      case SKIP_NAME: {
        if (p >= runsFrom) {
          int32_t runEnd = skipPlainRun(text, length, p, &tokenEnd, &runsFrom);
          if (runEnd != p) {
            p = runEnd;
            break;
          }
        }
        int32_t end = byteRunEnd(p + 1, BYTE_NAME);
        if (end < length && (byteClasses.classes[static_cast<unsigned char>(text[end])] & BYTE_ENDS_NAME) == 0)
          return stop(p);
        tokenEnd = p = end;
        break;
      }
      case SKIP_POINT:
        if (p + 1 >= length || !isAsciiDigit(text[p + 1])) {
          if (mayContinueToken(text, p + 1, length)) return stop(p);
          tokenEnd = ++p;
          break;
        }
        [[fallthrough]];  // a number
      case SKIP_DIGIT: {
        int32_t end = plainNumberEnd(text, p, length);
        if (end < 0) return stop(p);
        tokenEnd = p = end;
        break;
      }
      case SKIP_QUOTE: {
        int32_t end = plainLiteralEnd(text, p, length);
        if (end < 0) return stop(p);
        tokenEnd = p = end;
        break;
      }
      case SKIP_SLASH: {
        bool divides = false;
        // The comment's line breaks go to copies: the place itself stays in registers.
        int32_t endLine = line, endLineStart = lineStart;
        int32_t end = slashEnd(text, p, length, &endLine, &endLineStart, &divides);
        if (end < 0) return stop(p);
        if (endLine != line) {
          lineMovesOn();
          line = endLine;
          lineStart = endLineStart;
        }
        p = end;
        if (divides) tokenEnd = p;
        break;
      }
      case SKIP_OPERATOR: {
        int32_t end = p + 1;
        while (end < length && skipActions[static_cast<unsigned char>(text[end])] == SKIP_OPERATOR) end++;
        if (mayContinueToken(text, end, length)) return stop(p);
        tokenEnd = p = end;
        break;
      }
      case SKIP_OPENER:
        closers->push(b == '{' ? T_RBRACE : b == '(' ? T_RPAREN : T_RBRACKET);
        if (b == '(') parentheses++;
        tokenEnd = ++p;
        break;
      case SKIP_CLOSER: {
        int32_t kind = b == '}' ? T_RBRACE : b == ')' ? T_RPAREN : T_RBRACKET;
        CloserTaken taken = takeCloser(closers, kind);
        if (taken == CLOSER_STOPS) return stop(p);
        if (b == ')') parentheses--;
        if (taken == CLOSER_ENDS) {
          stop(p + 1);
          return closeInPlace(p, kind);
        }
        tokenEnd = ++p;
        break;
      }
      case SKIP_STOP:
        return stop(p);
      default:
        __builtin_unreachable();
    }
  }
  return stop(p);
}

namespace {

const char* const operatorSpellings[] = {
    ".",   "~",  "=",  "==", "<",  "<=", "<<", "<<=", ">",  ">=", ">>", ">>=", ">>>", ">>>=", "/",  "/=",
    "%",   "%=", "&",  "&&", "&=", "-",  "-=", "!=",  "|",  "|=", "||", "+",   "+=",  "*",    "*=", "^",
    "?",   "^=", ",",  "--", "!",  "++", ":",  ";",   "{",  "}",  "(",  ")",   "[",   "]",
};

}  // namespace

const char* tokenName(int32_t kind) {
  static const char* const literals[] = {"<EOF>", "<identifier>", "<integer>", "<floating>", "<string>"};
  if (kind >= T_EOF && kind <= T_STRING) return literals[kind];
  if (kind >= T_DOT && kind <= T_RBRACKET) return operatorSpellings[kind - T_DOT];
  if (kind >= FIRST_KEYWORD && kind <= LAST_KEYWORD) return keywordSpellings[kind - FIRST_KEYWORD];
  if (kind == T_ERROR) return "<error>";
  return "<unknown>";
}
