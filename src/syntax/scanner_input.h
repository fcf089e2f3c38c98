// The scanner's character reader (scanner.cpp), shared by the token scanner and the literal
// scanners. The common case, an ASCII byte that is not a backslash, is inline: no call and no
// runtime lookup per byte; readCharSlow takes escapes, multibyte characters and the end.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "syntax/scanner.h"

struct ScannerInput {
  uint16_t pending[4];  // further UTF-16 units of the multibyte character just read
  int32_t pendingIndex;
  int32_t pendingCount;
  // Bytes of the last character read, for unreadChar; read only after a readChar, so the scans
  // that take tokens and gaps in place leave it as it is.
  int32_t lastCharBytes;
  // A character start in `boundaryText`, where the search for a double-byte character's trail
  // byte last ended.
  const char* boundaryText;
  int32_t boundary;
};

extern ScannerInput theInput;

int32_t readCharSlow();

inline int32_t readChar() {
  ScannerState& s = theScanner;
  int32_t position = s.position;
  if (theInput.pendingCount == 0 && position < s.length) {
    unsigned char byte = static_cast<unsigned char>(s.text[position]);
    if (byte < 0x80 && byte != '\\') {
      s.position = position + 1;
      theInput.lastCharBytes = 1;
      return byte;
    }
  }
  return readCharSlow();
}

// Byte classes of the runs the scanner takes straight from the text, past the character reader:
// only ASCII bytes that the reader would return as themselves are in any class, so a run stops at
// a backslash (a Unicode escape may follow), at a byte of a multibyte character and at the end.
enum : uint8_t {
  BYTE_NAME = 1,        // a letter, digit, "_" or "$": continues a name
  BYTE_BLANK = 2,       // a blank or a tab between tokens
  BYTE_COMMENT = 4,     // ends no comment and counts no line: not "*", CR or LF
  BYTE_DOC_PLAIN = 8,   // as BYTE_COMMENT, nor "@" nor white space: a doc comment's tag looks at these
  BYTE_ENDS_NAME = 16,  // can be no part of a name: white space, an operator, a separator, a quote
  BYTE_STRING = 32,     // stands for itself in a string literal: not a quote, CR or LF
  BYTE_WHITE_SPACE = 64,  // a blank, a tab, CR or LF: white space the scanner skips in place
  BYTE_GAP = 128,         // as BYTE_WHITE_SPACE, or a "/" that may begin a comment
};

struct ByteClassTable {
  uint8_t classes[256];
};

extern const ByteClassTable byteClasses;

// The bits of the sixteen bytes that continue a name: ASCII letters, digits, "_" and "$". The
// ranges are compared as signed bytes moved to start at -128; no byte past ASCII falls in one.
inline uint32_t nameByteBits(__m128i bytes) {
  __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  __m128i letters = _mm_cmplt_epi8(_mm_add_epi8(lower, _mm_set1_epi8(static_cast<char>(0x80 - 'a'))), _mm_set1_epi8(-128 + 26));
  __m128i digits = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0'))), _mm_set1_epi8(-128 + 10));
  __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('$')));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letters, digits), marks)));
}

// The bits of the sixteen bytes from `at` that end a run of the class (BYTE_NAME, BYTE_STRING,
// BYTE_BLANK or BYTE_COMMENT).
[[gnu::always_inline]] inline uint32_t runStops(const unsigned char* at, uint8_t byteClass) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  if (byteClass == BYTE_NAME) return ~nameByteBits(bytes) & 0xFFFF;
  if (byteClass == BYTE_STRING) {
    // Below a blank as signed bytes: the controls and every byte of a multibyte character.
    __m128i controls = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')), _mm_cmplt_epi8(bytes, _mm_set1_epi8(' ')));
    __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(controls, ends)));
  }
  if (byteClass == BYTE_BLANK) {
    __m128i blanks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
    return ~static_cast<uint32_t>(_mm_movemask_epi8(blanks)) & 0xFFFF;
  }
  __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('*')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                              _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
  // The high bit marks a byte of a multibyte character.
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(ends, bytes)));
}

// The end of the run of bytes of the class from the position: never past the text's length.
// Blanks (indentation), comment text and the text of strings come in long runs, which are looked
// at sixteen bytes at a time; the first sixteen before any loop, as most runs end in them.
[[gnu::always_inline]] inline int32_t byteRunEnd(int32_t position, uint8_t byteClass) {
  const auto* text = reinterpret_cast<const unsigned char*>(theScanner.text);
  int32_t length = theScanner.length;
  if (byteClass == BYTE_NAME || byteClass == BYTE_STRING || byteClass == BYTE_BLANK || byteClass == BYTE_COMMENT) {
    if (position + 16 <= length) {
      uint32_t stops = runStops(text + position, byteClass);
      if (stops != 0) return position + __builtin_ctz(stops);
      for (position += 16; position + 16 <= length; position += 16) {
        stops = runStops(text + position, byteClass);
        if (stops != 0) return position + __builtin_ctz(stops);
      }
    }
  }
  while (position < length && (byteClasses.classes[text[position]] & byteClass) != 0) position++;
  return position;
}

// Moves past a run of bytes of the class, when no decoded unit is pending; whether it moved.
inline bool skipByteRun(uint8_t byteClass) {
  if (theInput.pendingCount != 0) return false;
  int32_t end = byteRunEnd(theScanner.position, byteClass);
  if (end == theScanner.position) return false;
  theScanner.position = end;
  theInput.lastCharBytes = 1;
  return true;
}

// The line break just read stood in the text as a CR or LF byte, not as a Unicode escape: only
// such a break ends a line for positions and ends a broken literal.
inline bool isPhysicalLineBreak(int32_t c) {
  return (c == '\n' || c == '\r') && theInput.lastCharBytes == 1;
}

inline bool isAsciiDigit(int32_t c) {
  return c >= '0' && c <= '9';
}

inline bool isHexDigit(int32_t c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
