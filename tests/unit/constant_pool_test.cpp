// The output buffers, the constant pool and descriptors of class generation: the chunk
// boundaries, modified UTF-8, one entry per constant in the order of first need, two slots for
// wide constants, descriptors of every type, and the dependency lines.
#include <cstring>
#include <string>
#include <vector>

#include "codegen/class_gen_state.h"
#include "codegen/constant_pool.h"
#include "codegen/descriptors.h"
#include "codegen/output_buffers.h"
#include "semantic/class_records.h"
#include "semantic/class_table.h"
#include "semantic/type_records.h"
#include "support/arena.h"
#include "support/global.h"
#include "support/identifiers.h"
#include "syntax/scanner.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the whole buffer into a vector sized by bufferLength; copyBuffer advances offset by what
// it wrote, so the check confirms it wrote exactly the buffer's length.
Bytes contents(const OutputBuffer& buffer) {
  Bytes bytes(static_cast<size_t>(bufferLength(&buffer)));
  int32_t offset = 0;
  copyBuffer(&buffer, bytes.data(), &offset);
  EXPECT_EQ(offset, bufferLength(&buffer));
  return bytes;
}

// Every test starts from an emptied class table and a fresh class generation state that has no
// current class.
class PoolTest : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    resetClassTable();
    beginClassGenState(nullptr);
  }

  Identifier* id(const char* name) { return enterName(name, T_IDENTIFIER); }

  // A top-level class of the package path "a/b" ("" for the unnamed package).
  ClassDef* newClass(const char* packagePath, const char* name) {
    // Walks the path one segment at a time: for "p/q", at=0 finds the slash at 1 and takes "p";
    // then at=2 finds none, so slash becomes 3 and it takes "q"; then at=4 is past the size and
    // the loop ends. An empty path skips the loop and leaves the root package.
    Package* package = &rootPackage;
    std::string path = packagePath;
    for (size_t at = 0; !path.empty() && at <= path.size();) {
      size_t slash = path.find('/', at);
      if (slash == std::string::npos) slash = path.size();
      package = getPackage(package, id(path.substr(at, slash - at).c_str()));
      at = slash + 1;
    }
    ClassDef* cls = newClassDef(CLASS_KIND_CLASS, id(name));
    cls->package = package;
    return cls;
  }

  Type* classType(ClassDef* cls) {
    return newClassType(newClassRef(cls->package, cls->name, cls, 0, nullptr, 0, 0), cls->name, 0, 0);
  }

  // Reads back the text of the Utf8 entry at a pool index; a slot with no Utf8 entry yields a
  // marker string, so a wrong index shows up in the failure message.
  std::string utf8At(uint16_t index) {
    const Utf8Entry* entry = poolSlot(index).utf8;
    if (entry == nullptr) return "<not a Utf8>";
    return std::string(reinterpret_cast<const char*>(utf8EntryBytes(entry)), entry->length);
  }
};

TEST_F(PoolTest, ChunksHoldTheirPayloadAndPatchesReachAcrossTheirBoundary) {
  OutputBuffer buffer;
  newOutputBuffer(&buffer);
  // Exactly one chunk's payload fills the first chunk, leaving free at 0 without starting a
  // second.
  for (int i = 0; i < OUTPUT_CHUNK_PAYLOAD; i++) putByte(i & 0xFF, &buffer);
  EXPECT_EQ(buffer.chunkCount, 1);
  EXPECT_EQ(buffer.free, 0);
  // The place of the next byte is taken while the chunk that will hold it does not exist yet.
  BufferPosition atBoundary = bufferWritePosition(&buffer);
  // This write is what creates the second chunk, and the patch then goes through the position
  // taken before it; the expected bytes put 0xBE at payload offset and 0xEF just after.
  putShort(0, &buffer);
  EXPECT_EQ(buffer.chunkCount, 2);
  patchShort(0xBEEF, atBoundary);

  OutputBuffer split;
  newOutputBuffer(&split);
  // One byte short of a full chunk, so the int's four bytes split one before and three after the
  // boundary, and the patch must still lay them out big-endian as 1, 2, 3, 4.
  for (int i = 0; i < OUTPUT_CHUNK_PAYLOAD - 1; i++) putByte(0, &split);
  BufferPosition straddling = bufferWritePosition(&split);
  putInt(0, &split);
  patchInt(0x01020304, straddling);

  Bytes bytes = contents(buffer);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(OUTPUT_CHUNK_PAYLOAD + 2));
  EXPECT_EQ(bytes[OUTPUT_CHUNK_PAYLOAD - 1], (OUTPUT_CHUNK_PAYLOAD - 1) & 0xFF);
  EXPECT_EQ(bytes[OUTPUT_CHUNK_PAYLOAD], 0xBE);
  EXPECT_EQ(bytes[OUTPUT_CHUNK_PAYLOAD + 1], 0xEF);
  Bytes splitBytes = contents(split);
  EXPECT_EQ(Bytes(splitBytes.end() - 4, splitBytes.end()), (Bytes{1, 2, 3, 4}));

  // putBytes fills the chunk it is in before it takes the next.
  OutputBuffer bulk;
  newOutputBuffer(&bulk);
  // Three chunks for 3000 bytes holds only if each chunk is filled before the next, with a payload
  // from 1000 to 1499 bytes.
  Bytes many(3000);
  // The values i*7 cut to a byte vary, so a misplaced or repeated chunk would not compare equal.
  for (size_t i = 0; i < many.size(); i++) many[i] = static_cast<uint8_t>(i * 7);
  putBytes(many.data(), static_cast<int32_t>(many.size()), &bulk);
  EXPECT_EQ(bulk.chunkCount, 3);
  EXPECT_EQ(contents(bulk), many);
}

TEST_F(PoolTest, ModifiedUtf8TakesOneTwoOrThreeBytesPerCharacter) {
  struct Case {
    std::u16string text;
    Bytes expected;
  };
  // Worked example: U+00E9 is 000 1110 1001, which splits as 110 00011 and 10 101001, giving C3
  // A9; zero gets the two-byte form C0 80, so no zero byte is ever written.
  const Case cases[] = {
      {u"A", {0x41}},
      {std::u16string(1, u'\0'), {0xC0, 0x80}},
      {u"\u007F", {0x7F}},
      {u"\u0080", {0xC2, 0x80}},
      {u"\u07FF", {0xDF, 0xBF}},
      {u"\u0800", {0xE0, 0xA0, 0x80}},
      {u"\uFFFF", {0xEF, 0xBF, 0xBF}},
      // A supplementary character is its two surrogates, three bytes each.
      {u"\U0001F600", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
      // Runs of plain characters go four at a time: a zero or a wider character anywhere in four.
      {u"abcdefgh", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}},
      {std::u16string(u"abcdef") + u'\0' + u"gh", {'a', 'b', 'c', 'd', 'e', 'f', 0xC0, 0x80, 'g', 'h'}},
      {u"abcd\u00E9fghij", {'a', 'b', 'c', 'd', 0xC3, 0xA9, 'f', 'g', 'h', 'i', 'j'}},
      {u"a\u0100cdefgh", {'a', 0xC4, 0x80, 'c', 'd', 'e', 'f', 'g', 'h'}},
      // And eight at a time before that: a unit with its top bit set is no plain character.
      {u"abcdefghijklmnopq", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q'}},
      {std::u16string(u"abcdefghi") + u'\0' + u"klmnop",
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0xC0, 0x80, 'k', 'l', 'm', 'n', 'o', 'p'}},
      {u"abcdefghij\u8000lmnop", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0xE8, 0x80, 0x80, 'l', 'm', 'n', 'o', 'p'}},
      {u"abcdefg\u0080", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0xC2, 0x80}},
  };
  for (const Case& c : cases) {
    // The third argument is the width of a text unit (2 here for char16_t, 1 for the char text
    // below), the fourth is where writing starts in the scratch buffer, and the result is the
    // offset just past the last byte written.
    int32_t end = toModifiedUtf8(c.text.data(), static_cast<int32_t>(c.text.size()), 2, 3);
    Bytes made(global.scratchBuffer + 3, global.scratchBuffer + end);
    EXPECT_EQ(made, c.expected) << "text of " << c.text.size() << " beginning " << static_cast<int>(c.text[0]);
  }
  // 8-bit text is taken as U+0000 to U+00FF.
  const char latin[] = "\xE9";
  // A single byte E9 comes out as C3 A9, the same bytes as U+00E9 from 16-bit text above.
  int32_t end = toModifiedUtf8(latin, 1, 1, 0);
  EXPECT_EQ(Bytes(global.scratchBuffer, global.scratchBuffer + end), (Bytes{0xC3, 0xA9}));
}

TEST_F(PoolTest, EachConstantIsAppendedOnceInTheOrderOfFirstNeed) {
  uint16_t narrow = addUtf8("h\xE9llo");
  const char16_t wide[] = u"h\u00E9llo";
  EXPECT_EQ(addUtf8Chars(wide, 5, 2), narrow) << "the same text in either width is one entry";
  // Taken after the Utf8 entry exists, so the growth counts only the one Integer 7: a tag byte and
  // four bytes, five in all.
  int32_t before = bufferLength(&classGen.pool.buffer);
  EXPECT_EQ(addUtf8("h\xE9llo"), narrow);
  EXPECT_EQ(addInteger(7), addInteger(7));
  EXPECT_EQ(bufferLength(&classGen.pool.buffer), before + 5) << "the repeated Integer added nothing";

  // A Long takes its index and the next, so the following Integer lands two further on.
  uint16_t longIndex = addLong(-2);
  uint16_t next = addInteger(8);
  EXPECT_EQ(next, longIndex + 2) << "a Long takes two slots";
  uint16_t doubleIndex = addDouble(-0.0);
  EXPECT_EQ(addFloat(-0.0), doubleIndex + 2) << "a Double takes two slots";
  // -0.0 and 0.0 compare equal as doubles, yet they get separate entries, so constants are matched
  // by their bits.
  EXPECT_NE(addDouble(0.0), doubleIndex) << "the zeros differ in their bits";
  // Counting from the Double -0.0 at d: it takes d and d+1, the Float takes d+2, and the Double
  // 0.0 takes d+3 and d+4, so count is the highest index in use.
  EXPECT_EQ(classGen.pool.count, doubleIndex + 4);

  Bytes bytes = contents(classGen.pool.buffer);
  // Each entry is its tag byte followed by a big-endian payload; the Utf8 length 6 counts encoded
  // bytes, with é taking two.
  const Bytes expectedStart = {
      1, 0, 6, 'h', 0xC3, 0xA9, 'l', 'l', 'o',                // Utf8 "héllo"
      3, 0, 0, 0, 7,                                          // Integer 7
      5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE,      // Long -2
      3, 0, 0, 0, 8,                                          // Integer 8
      6, 0x80, 0, 0, 0, 0, 0, 0, 0,                           // Double -0.0
      4, 0x80, 0, 0, 0,                                       // Float -0.0
  };
  ASSERT_GE(bytes.size(), expectedStart.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + expectedStart.size()), expectedStart);
}

TEST_F(PoolTest, ANameIsOneEntryPerPoolWhateverWayItComesIn) {
  // Enough names that the table of kept names grows several times, one of them not ASCII.
  std::vector<Identifier*> names;
  char text[16];
  // 1500 names plus one with a non-ASCII unit make 1501, the pool count expected below, since
  // every other way in reuses one of them.
  for (int i = 0; i < 1500; i++) {
    std::snprintf(text, sizeof text, "n%d", i);
    names.push_back(id(text));
  }
  const uint16_t accented[] = {'h', 0xE9};
  names.push_back(lookupName(accented, 2, T_IDENTIFIER));
  // A second pass with a new state shows the entries kept for names belong to one pool and are
  // built again for the next.
  for (int pool = 0; pool < 2; pool++) {
    beginClassGenState(nullptr);
    // "n7" goes in as plain text before any name, so names[7] must find this entry instead of
    // adding one.
    uint16_t first = addUtf8("n7");
    for (Identifier* name : names) {
      uint16_t index = addIdentifierUtf8(name);
      EXPECT_EQ(addIdentifierUtf8(name), index);
      // Passing the name's own units with width 2 must reach the same entry as adding the name.
      EXPECT_EQ(addUtf8Chars(identifierChars(name), name->length, 2), index);
    }
    EXPECT_EQ(addIdentifierUtf8(names[7]), first) << "a name added as text first is that entry";
    uint16_t lasting = addLastingUtf8("n1234");
    EXPECT_EQ(lasting, addIdentifierUtf8(names[1234])) << "a lasting text is the entry of the same name";
    EXPECT_EQ(addLastingUtf8("n1234"), lasting);
    EXPECT_EQ(classGen.pool.count, static_cast<int32_t>(names.size())) << "pool " << pool;
    EXPECT_EQ(utf8At(addIdentifierUtf8(names[1499])), "n1499");
    EXPECT_EQ(utf8At(addIdentifierUtf8(names.back())), "h\xC3\xA9");
  }
}

TEST_F(PoolTest, AReferenceFollowsTheEntriesItNames) {
  // Builds a method run of p/q/Owner that takes a long[] and returns int.
  ClassDef* owner = newClass("p/q", "Owner");
  Member* method = newMemberOfKind(&global.mainArena, MK_METHOD);
  method->name = id("run");
  method->owner = owner;
  method->type = &intType;
  method->parameters = newParameter(nullptr, newArrayType(&longType), 0, 0, 0);

  // Each entry is added before the entry that points at it: class name Utf8 at 1, Class at 2, name
  // at 3, descriptor at 4, NameAndType at 5, so the Methodref ends up at 6.
  uint16_t ref = addMethodRef(method);
  EXPECT_EQ(ref, 6);
  EXPECT_EQ(utf8At(1), "p/q/Owner");
  EXPECT_EQ(poolSlot(2).constant->tag, CONSTANT_CLASS);
  EXPECT_EQ(utf8At(3), "run");
  EXPECT_EQ(utf8At(4), "([J)I");
  EXPECT_EQ(poolSlot(5).constant->tag, CONSTANT_NAME_AND_TYPE);
  EXPECT_EQ(poolSlot(6).constant->tag, CONSTANT_METHOD);
  // Asking again returns the same reference and adds nothing; the count stays at 6.
  EXPECT_EQ(addMethodRef(method), ref);
  EXPECT_EQ(classGen.pool.count, 6);
}

TEST_F(PoolTest, DescriptorsOfEveryType) {
  ClassDef* string = newClass("java/lang", "String");
  // Clearing the resolved class leaves only the reference, yet its descriptor is still built from
  // the name it carries.
  Type* unresolved = classType(newClass("", "Gone"));
  unresolved->classRef->resolved = nullptr;
  struct Case {
    const Type* type;
    const char* descriptor;
  };
  const Case cases[] = {
      {&booleanType, "Z"}, {&charType, "C"},   {&byteType, "B"},   {&shortType, "S"},
      {&intType, "I"},     {&longType, "J"},   {&floatType, "F"},  {&doubleType, "D"},
      {&voidType, "V"},    {&errorType, "@"},  {classType(string), "Ljava/lang/String;"},
      {newArrayType(newArrayType(classType(string))), "[[Ljava/lang/String;"},
      {unresolved, "LGone;"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8At(fieldDescriptor(c.type)), c.descriptor);

  // A constructor member with nothing else set describes as taking nothing and returning void.
  Member* constructor = newMemberOfKind(&global.mainArena, MK_CONSTRUCTOR);
  EXPECT_EQ(utf8At(methodDescriptor(constructor)), "()V");
  EXPECT_EQ(utf8At(internalClassName(string)), "java/lang/String");
  EXPECT_EQ(utf8At(classDescriptor(newClass("", "Top"))), "LTop;");
  // The Class entry's first field holds the index of its name, which for an array class is the
  // descriptor "[I".
  uint16_t arrayClass = addArrayClass(newArrayType(&intType));
  EXPECT_EQ(utf8At(static_cast<uint16_t>(poolSlot(arrayClass).constant->first)), "[I");
}

TEST_F(PoolTest, ADependencyLinePerReferencedClassAndNeverAboutItself) {
  global.dependencyOutput = 1;
  ClassDef* self = newClass("p", "Self");
  ClassDef* other = newClass("java/lang", "String");
  // The current class is self, so naming self prints nothing and naming String prints one line.
  beginClassGenState(self);
  testing::internal::CaptureStdout();
  addClass(self);
  addClass(other);
  // Reaching String again through a descriptor or an array class adds no further line under the
  // same state.
  fieldDescriptor(classType(other));
  addArrayClass(newArrayType(classType(other)));
  ClassDef* second = newClass("p", "Second");
  beginClassGenState(second);
  addClass(other);
  // A new state for self prints the line again, so repeats are suppressed only within one state.
  beginClassGenState(self);
  addClass(other);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed,
            "CLDEP:p.Self,java.lang.String\n"
            "CLDEP:p.Second,java.lang.String\n"
            "CLDEP:p.Self,java.lang.String\n");
  global.dependencyOutput = 0;
  // With the flag off, naming a class prints nothing.
  testing::internal::CaptureStdout();
  addClass(newClass("", "Quiet"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(PoolTest, TheTablesStayShortAtTheLargestPool) {
  // Every lookup walks a short bucket: tens of thousands of names of one shape cost no list walk.
  char name[16];
  // Names and Integers alternate, so f i sits at 2i+1 and its Integer at 2i+2: f30000 is at 60001,
  // and the 80000 entries go past what 16 bits can hold.
  for (int i = 0; i < 40000; i++) {
    std::snprintf(name, sizeof name, "f%d", i);
    addUtf8(name);
    addInteger(i);
  }
  EXPECT_EQ(classGen.pool.count, 80000);
  // textMask+1 is the size of the text table, which stays at most half full.
  EXPECT_LE(2 * classGen.pool.textCount, classGen.pool.textMask + 1);
  EXPECT_LE(classGen.pool.constantEntries, 2 * classGen.pool.constantBuckets);
  // The pool's texts lie in short runs of taken slots.
  int32_t longest = 0;
  int32_t run = 0;
  // Measures the longest run of consecutive taken slots in the text table.
  for (uint32_t at = 0; at <= classGen.pool.textMask; at++) {
    run = classGen.pool.texts[at].text != nullptr ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  EXPECT_LE(longest, 16);
  EXPECT_EQ(addUtf8("f30000"), 60001) << "found again after the tables grew";
  // References and NameAndType entries keep a table of their own, keyed by the tag and both indexes.
  // (The indexes past the limit come back cut to 16 bits.)
  uint16_t nameAndType = addNameAndTypeIndexes(1, 3);
  int32_t before = classGen.pool.count;
  // Method reference i lands at before+i, so asking again with 7 must give before+7.
  for (uint16_t i = 1; i <= 3000; i++) addMemberRefIndexes(CONSTANT_METHOD, i, nameAndType);
  EXPECT_LE(2 * classGen.pool.pairCount, classGen.pool.pairMask + 1);
  EXPECT_EQ(addMemberRefIndexes(CONSTANT_METHOD, 7, nameAndType), static_cast<uint16_t>(before + 7));
  // A field reference with the same indexes is new, taking the slot after the 3000 method
  // references.
  EXPECT_EQ(addMemberRefIndexes(CONSTANT_FIELD, 7, nameAndType), static_cast<uint16_t>(before + 3001))
      << "the tag is part of the key";
  EXPECT_EQ(addNameAndTypeIndexes(1, 3), nameAndType);
  // The entry itself keeps the full index 79999, while the indexes returned are cut.
  EXPECT_EQ(findUtf8("f39999", 6, 1)->index, 79999) << "an index past the limit does not wrap";
  EXPECT_EQ(poolSlot(70000).utf8, nullptr) << "indexes past the limit are counted, not recorded";
}

}  // namespace
