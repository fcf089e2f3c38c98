// Class files and archives along the class path: the lookup order, the newer-source rule, output
// paths, and tables of malformed class files and archives that must give their diagnostics and
// never a crash.
#include <sys/stat.h>
#include <utime.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "semantic/class_lookup.h"
#include "semantic/class_names.h"
#include "semantic/class_reader.h"
#include "semantic/class_records.h"
#include "semantic/class_table.h"
#include "semantic/declaration_checks.h"
#include "semantic/element_names.h"
#include "semantic/imports.h"
#include "semantic/member_index.h"
#include "semantic/passes.h"
#include "semantic/type_records.h"
#include "semantic/zip_reader.h"
#include "support/arena.h"
#include "support/global.h"
#include "support/identifiers.h"
#include "support/message_file.h"
#include "support/parser_context.h"
#include "support/path_cache.h"
#include "support/source_file.h"
#include "syntax/compilation_unit.h"
#include "syntax/scanner.h"
#include "test_support.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Writes the low 16 bits of `v` big-endian, as the class file format stores its numbers; higher
// bits are dropped, so put16(b, 0x12345) pushes 0x23, 0x45.
void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

// Big-endian 32 bits as two halves, high half first: 0xCAFEBABE becomes CA FE BA BE.
void put32(Bytes& b, uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

// A class file built entry by entry; every index is the pool's own.
struct ClassFileBuilder {
  // The constant pool entries in the order they were added; build() writes them unchanged after
  // the pool count.
  Bytes pool;
  // The next free pool index, starting at 1 because pool indexes start at 1 in the class file
  // format; build() writes it as the pool count, one more than the entries (after two entries it
  // is 3).
  uint16_t count = 1;
  // The class file's major version; 45 is the default, and a test sets 46 to draw the version
  // diagnostic.
  uint16_t major = 45;
  // The class's access flags; 0x0021 is public plus super in the format's access bits, and tests
  // replace it with 0x0601 for an interface or add 0x4000 for a bit the reader refuses.
  uint16_t flags = 0x0021;
  // Pool indexes of the class's own Class entry and its superclass's; the constructor sets both,
  // and a superClass of 0 means no superclass.
  uint16_t thisClass = 0;
  uint16_t superClass = 0;
  // Pool indexes of Class entries, written in order after the superclass.
  std::vector<uint16_t> interfaces;
  // The encoded field entries, with their count kept apart because build() writes the count first.
  Bytes fields;
  uint16_t fieldCount = 0;
  Bytes methods;
  uint16_t methodCount = 0;
  Bytes attributes;
  uint16_t attributeCount = 0;

  // Adds a Utf8 entry (tag 1, a 16-bit length, the bytes as they stand) and returns its index;
  // each call adds a new entry even for text already in the pool.
  uint16_t utf8(const std::string& text) {
    pool.push_back(1);
    put16(pool, static_cast<uint32_t>(text.size()));
    pool.insert(pool.end(), text.begin(), text.end());
    return count++;
  }
  // Takes two indexes: a Utf8 entry for the name, then a Class entry (tag 7) pointing at it, whose
  // index is returned; on a new builder the name lands at 1 and the class at 2.
  uint16_t classEntry(const std::string& internalName) {
    uint16_t name = utf8(internalName);
    pool.push_back(7);
    put16(pool, name);
    return count++;
  }
  // An Integer entry (tag 3) holding the four bytes of `value`; one index.
  uint16_t integer(int32_t value) {
    pool.push_back(3);
    put32(pool, static_cast<uint32_t>(value));
    return count++;
  }
  // A String entry (tag 8) over a new Utf8 entry; two indexes, the second returned.
  uint16_t string(const std::string& text) {
    uint16_t name = utf8(text);
    pool.push_back(8);
    put16(pool, name);
    return count++;
  }
  // Counts the bytes as one entry however many there are, so a test can place a tag the reader
  // must refuse while every later index still matches.
  void rawEntry(std::initializer_list<uint8_t> bytes) {
    pool.insert(pool.end(), bytes);
    count++;
  }
  // The class's own entry takes indexes 1 and 2 and the superclass's 3 and 4; an empty `super`
  // adds no entry and leaves superClass 0.
  ClassFileBuilder(const std::string& name, const std::string& super = "java/lang/Object") {
    thisClass = classEntry(name);
    if (!super.empty()) superClass = classEntry(super);
  }
  // Adds two Utf8 entries per call; `attrs` must already be encoded attributes and `attrCount`
  // their number, which nothing checks against the bytes.
  void field(uint16_t access, const std::string& name, const std::string& descriptor, const Bytes& attrs = {},
             uint16_t attrCount = 0) {
    put16(fields, access);
    put16(fields, utf8(name));
    put16(fields, utf8(descriptor));
    put16(fields, attrCount);
    fields.insert(fields.end(), attrs.begin(), attrs.end());
    fieldCount++;
  }
  // A method with no attributes at all, so no Code attribute; its name and descriptor each take a
  // new Utf8 entry.
  void method(uint16_t access, const std::string& name, const std::string& descriptor) {
    put16(methods, access);
    put16(methods, utf8(name));
    put16(methods, utf8(descriptor));
    put16(methods, 0);
    methodCount++;
  }
  // Gives the bytes of a ConstantValue attribute (name index, length 2, the constant's index)
  // without adding it anywhere; the caller passes them to field() with a count of 1. Each call
  // adds another "ConstantValue" Utf8 entry.
  Bytes constantValue(uint16_t index) {
    Bytes a;
    put16(a, utf8("ConstantValue"));
    put32(a, 2);
    put16(a, index);
    return a;
  }
  // Each entry is four pool values in the attribute's order: inner class, outer class, simple
  // name, access flags. The length is 2 plus 8 per entry, so two entries give 18.
  void innerClasses(const std::vector<std::array<uint16_t, 4>>& entries) {
    put16(attributes, utf8("InnerClasses"));
    put32(attributes, static_cast<uint32_t>(2 + 8 * entries.size()));
    put16(attributes, static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries)
      for (uint16_t v : e) put16(attributes, v);
    attributeCount++;
  }
  // Writes the whole file: magic, minor version 3, major, pool count and pool, flags, this and
  // super, interfaces, fields, methods, class attributes. It changes nothing, so it may be called
  // again after more entries are added.
  Bytes build() const {
    Bytes b;
    put32(b, 0xCAFEBABE);
    put16(b, 3);
    put16(b, major);
    put16(b, count);
    b.insert(b.end(), pool.begin(), pool.end());
    put16(b, flags);
    put16(b, thisClass);
    put16(b, superClass);
    put16(b, static_cast<uint32_t>(interfaces.size()));
    for (uint16_t i : interfaces) put16(b, i);
    put16(b, fieldCount);
    b.insert(b.end(), fields.begin(), fields.end());
    put16(b, methodCount);
    b.insert(b.end(), methods.begin(), methods.end());
    put16(b, attributeCount);
    b.insert(b.end(), attributes.begin(), attributes.end());
    return b;
  }
};

// Little-endian 16 bits, the byte order of the zip format; as with put16, bits above 16 are
// dropped.
void le16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Little-endian 32 bits, low half first.
void le32(Bytes& b, uint32_t v) {
  le16(b, v & 0xFFFF);
  le16(b, v >> 16);
}

// One archive member; by default stored as is, with the true sizes and method 0.
struct ZipMember {
  std::string name;
  Bytes data;
  bool deflate = false;
  // The general-purpose flags, written into both the local and the central header; bit 0 is the
  // zip format's encryption bit.
  uint16_t flags = 0;
  int32_t method = -1;  // forced method; -1 for what `deflate` says
  int64_t compressedSize = -1;  // forced size in the central header
  int64_t uncompressedSize = -1;  // forced size in the central header
  // The central header marks both sizes and the offset 0xFFFFFFFF and gives them in a zip64 extra
  // field (after a field of another kind); with zip64Short the extra field is cut short.
  bool zip64Extra = false;
  bool zip64Short = false;
};

// Changes to the archive as a whole; the defaults give a plain archive with no comment.
struct ZipOptions {
  std::string comment;
  // Added to the directory size in the end record, so a positive delta claims more directory than
  // was written.
  int64_t directorySizeDelta = 0;
  Bytes prefix;  // bytes before the archive, as a self-extracting program has
  int64_t countDelta = 0;  // added to the member count of the end record
  // Zip64 end records before the end record, whose count and directory fields then say 0xFFFF..
  bool zip64 = false;
};

// Raw deflate, with no zlib header or trailer (window bits -15), as zip method 8 stores it. The
// output is sized from deflateBound so that one Z_FINISH call finishes, then cut to total_out.
Bytes deflateRaw(const Bytes& data) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&s, data.size()) + 16);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Writes each member's local header and data in order while building its central header on the
// side, then the central directory, the optional zip64 end record and locator, and last the end
// record and comment.
Bytes makeZip(const std::vector<ZipMember>& members, const ZipOptions& options = {}) {
  Bytes file = options.prefix;
  Bytes directory;
  for (const ZipMember& m : members) {
    // The bytes written are the deflated ones only when `deflate` is set; the method number is 8
    // for deflate and 0 for stored unless `method` forces another.
    Bytes stored = m.deflate ? deflateRaw(m.data) : m.data;
    uint32_t method = m.method >= 0 ? static_cast<uint32_t>(m.method) : (m.deflate ? 8 : 0);
    // The CRC is always over the uncompressed data, as the format requires.
    uint32_t crc = static_cast<uint32_t>(crc32(0, m.data.data(), static_cast<uInt>(m.data.size())));
    // Offsets count from the zip data, as a program put in front of an archive leaves them.
    uint32_t offset = static_cast<uint32_t>(file.size() - options.prefix.size());
    // Local file header: signature, version 20, flags, method, a zero time and date, CRC, true
    // compressed and uncompressed sizes, name length, no extra field. The forced sizes never reach
    // this header, only the central one.
    le32(file, 0x04034b50);
    le16(file, 20);
    le16(file, m.flags);
    le16(file, method);
    le32(file, 0);
    le32(file, crc);
    le32(file, static_cast<uint32_t>(stored.size()));
    le32(file, static_cast<uint32_t>(m.data.size()));
    le16(file, static_cast<uint32_t>(m.name.size()));
    le16(file, 0);
    file.insert(file.end(), m.name.begin(), m.name.end());
    file.insert(file.end(), stored.begin(), stored.end());
    // Central directory header: signature, version made by and version needed (both 20), then the
    // same flags, method, time, date and CRC as the local header.
    le32(directory, 0x02014b50);
    le16(directory, 20);
    le16(directory, 20);
    le16(directory, m.flags);
    le16(directory, method);
    le32(directory, 0);
    le32(directory, crc);
    // A forced size replaces the real one only here; 0xFFFFFFF0 makes offset plus size run past 32
    // bits.
    uint32_t compressedSize = m.compressedSize >= 0 ? static_cast<uint32_t>(m.compressedSize) : static_cast<uint32_t>(stored.size());
    uint32_t uncompressedSize = static_cast<uint32_t>(m.uncompressedSize >= 0 ? m.uncompressedSize : m.data.size());
    Bytes extra;
    // First an extended time stamp field (id 0x5455, five bytes), so the zip64 field (id 0x0001)
    // is not the first one. It gives uncompressed size, compressed size and offset, in the
    // format's order, eight bytes each.
    if (m.zip64Extra) {
      le16(extra, 0x5455);  // a time stamp field first
      le16(extra, 5);
      extra.insert(extra.end(), {1, 0, 0, 0, 0});
      le16(extra, 0x0001);
      uint32_t values[] = {uncompressedSize, compressedSize, offset};
      // Cut short, the field holds 16 bytes: the two sizes without the offset, while the header
      // still marks the offset 0xFFFFFFFF.
      int given = m.zip64Short ? 2 : 3;
      le16(extra, 8 * given);
      for (int i = 0; i < given; i++) {
        // Each eight-byte value is the 32-bit value followed by four zero bytes.
        le32(extra, values[i]);
        le32(extra, 0);
      }
    }
    // With a zip64 field both sizes here read 0xFFFFFFFF, so the reader has to take them from the
    // field.
    le32(directory, m.zip64Extra ? 0xFFFFFFFF : compressedSize);
    le32(directory, m.zip64Extra ? 0xFFFFFFFF : uncompressedSize);
    le16(directory, static_cast<uint32_t>(m.name.size()));
    le16(directory, static_cast<uint32_t>(extra.size()));
    // Comment length, disk number start, internal attributes and external attributes, all zero.
    le16(directory, 0);
    le16(directory, 0);
    le16(directory, 0);
    le32(directory, 0);
    // The local header's offset from the start of the zip data, or 0xFFFFFFFF when the zip64 field
    // carries it.
    le32(directory, m.zip64Extra ? 0xFFFFFFFF : offset);
    directory.insert(directory.end(), m.name.begin(), m.name.end());
    directory.insert(directory.end(), extra.begin(), extra.end());
  }
  // Like the member offsets, the directory offset counts from the end of `prefix`, not from the
  // start of the file.
  uint32_t directoryOffset = static_cast<uint32_t>(file.size() - options.prefix.size());
  file.insert(file.end(), directory.begin(), directory.end());
  // A count past 0xFFFF wraps, as archives written without zip64 records have it.
  uint32_t count = static_cast<uint32_t>(members.size() + options.countDelta);
  // The directory size as recorded, which may differ from the bytes written by
  // `directorySizeDelta`.
  uint32_t directorySize = static_cast<uint32_t>(directory.size() + options.directorySizeDelta);
  // The zip64 end record (signature 0x06064b50, 44 bytes after its size field) gives the full
  // 32-bit count and the real size and offset in eight-byte fields. The locator (0x07064b50) that
  // follows points at it and names one disk.
  if (options.zip64) {
    // Where the zip64 end record starts, counted from the zip data like every other offset; the
    // locator stores it.
    uint64_t recordOffset = file.size() - options.prefix.size();
    le32(file, 0x06064b50);
    le32(file, 44);  // the record's size after this field
    le32(file, 0);
    le16(file, 45);
    le16(file, 45);
    le32(file, 0);
    le32(file, 0);
    le32(file, count);
    le32(file, 0);
    le32(file, count);
    le32(file, 0);
    le32(file, directorySize);
    le32(file, 0);
    le32(file, directoryOffset);
    le32(file, 0);
    le32(file, 0x07064b50);
    le32(file, 0);
    le32(file, static_cast<uint32_t>(recordOffset));
    le32(file, 0);
    le32(file, 1);
    // The end record then carries only the marks that send a reader to the zip64 record.
    count = 0xFFFF;
    directorySize = 0xFFFFFFFF;
    directoryOffset = 0xFFFFFFFF;
  }
  // End record: signature, both disk numbers 0, the member count twice (this disk and in all) cut
  // to 16 bits by le16, the directory size and offset, then the comment length.
  le32(file, 0x06054b50);
  le16(file, 0);
  le16(file, 0);
  le16(file, count);
  le16(file, count);
  le32(file, directorySize);
  le32(file, directoryOffset);
  // The length field stops at 0xFFFF, yet the whole comment is written, so a 70,000-byte comment
  // leaves 4,465 more bytes after the end record than its length admits.
  le16(file, static_cast<uint32_t>(options.comment.size() > 0xFFFF ? 0xFFFF : options.comment.size()));
  file.insert(file.end(), options.comment.begin(), options.comment.end());
  return file;
}

// Creates any missing parent directories; an existing file is replaced by the new bytes.
void writeBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Sets both access and modification time to `when`, which is how the newer-source tests order a
// source against its class file.
void setModified(const fs::path& path, time_t when) {
  utimbuf times{when, when};
  utime(path.c_str(), &times);
}

// Runs each test against a fresh class table, scanner, parser context and scratch directory, with
// short message texts so that printed diagnostics can be matched exactly.
class ClassPathTest : public CompilerTest {
 protected:
  // Loops that try many cases call SetUp and TearDown themselves for each case, so everything here
  // has to bring the compiler back to a fresh state.
  void SetUp() override {
    CompilerTest::SetUp();
    initMessageTable(16);
    // Each key gets a short text whose %n slots show only its arguments, so an expected diagnostic
    // reads as "quorvelix: truncated <path>".
    const char* texts[][2] = {{"bad.class.file", "bad %1"},          {"wrong.class.version", "version %1 %2"},
                              {"bad.class.file.magic", "magic %1"},  {"bad.class.file.truncated", "truncated %1"},
                              {"bad.class.file.pool", "pool %1"},    {"bad.class.file.name", "name %1"},
                              {"bad.class.file.class.flags", "class flags %1"},
                              {"bad.class.file.method.flags", "method flags %1"},
                              {"bad.class.file.supertype", "supertype %1"},
                              {"bad.class.file.field", "field %1"},  {"bad.class.file.method", "method %1"},
                              {"bad.class.file.constant", "constant %1"},
                              {"zip.error", "zip %1"},               {"cant.read.classfile", "unreadable %1"},
                              {"undef.class", "undef %1"},           {"wrong.class.name", "name %1 %2 %3"},
                              {"cant.make.dir", "cannot make %1"},   {"class.not.in.source", "not in %1 %2 %3"},
                              {"circular.super", "circular %1"}};
    for (auto& t : texts) {
      std::string key = t[0];
      // The argument count must match the text's slots: "wrong.class.version" takes 2,
      // "wrong.class.name" and "class.not.in.source" take 3 ("name %1 %2 %3"), and each other key
      // takes 1.
      int32_t arguments = key == "wrong.class.version" ? 2 : key == "wrong.class.name" || key == "class.not.in.source" ? 3 : 1;
      addMessage(t[0], static_cast<int32_t>(key.size()), arguments, t[1], static_cast<int32_t>(std::strlen(t[1])));
    }
    // Sorted once, after every key has been added.
    sortMessages();
    resetClassTable();
    initScanner();
    global.ctx = ParserContext{};
    // A new scratch directory for each SetUp, so files from an earlier case are not on the new
    // class path.
    root = scratchDirectory();
  }
  // Closes each archive that useClassPath opened and clears the four global path arrays, so none
  // of them still names a closed archive.
  void TearDown() override {
    for (ZipFile* archive : opened) zipClose(archive);
    opened.clear();
    global.classPathEntries = nullptr;
    global.classPathArchives = nullptr;
    global.sourcePathEntries = nullptr;
    global.sourcePathArchives = nullptr;
    CompilerTest::TearDown();
  }

  // The class path: the given entries, then the class library.
  void useClassPath(std::vector<std::string> entries) {
    // The class library comes last, so any entry given by a test is found before it.
    entries.push_back(CLASS_LIBRARY);
    // Both arrays come from the main arena and have one slot past the entries.
    auto** names = arenaNewArray<char*>(&global.mainArena, entries.size() + 1);
    auto** archives = arenaNewArray<ZipFile*>(&global.mainArena, entries.size() + 1);
    for (size_t i = 0; i < entries.size(); i++) {
      names[i] = mainArenaCopy(entries[i].c_str());
      // Only a regular file is opened as an archive; a directory entry keeps its name and gets no
      // zipOpen call.
      if (fs::is_regular_file(entries[i])) {
        archives[i] = zipOpen(names[i]);
        if (archives[i] != nullptr) opened.push_back(archives[i]);
        // A regular file that zipOpen refuses has its name replaced by an empty copy, and its
        // archive slot stays null.
        if (archives[i] == nullptr) names[i] = mainArenaCopy("");
      }
    }
    // The same arrays serve as class path and source path, so a .java file beside a class file is
    // found too, which the newer-source tests need.
    global.classPathEntries = names;
    global.classPathArchives = archives;
    global.sourcePathEntries = names;
    global.sourcePathArchives = archives;
    // Called only after the path is in place, since the path ends in the class library.
    initJavaLang();
  }

  // A top-level package of one name, made or found under the null parent.
  Package* package(const char* name) { return getPackage(nullptr, enterName(name, T_IDENTIFIER)); }

  // A lookup as the compiler makes one, with no source position.
  ClassDef* load(const char* packageName, const char* name) {
    // A null package name gives a null package, so the class is looked for in the unnamed package.
    return loadClass(packageName != nullptr ? package(packageName) : nullptr, enterName(name, T_IDENTIFIER), 0, 0);
  }

  // A source file of the compile, parsed.
  SourceFile* parseSource(const char* name, const char* text) {
    // Written under `root` and registered by its full path before it is parsed.
    writeTextFile(root / name, text);
    SourceFile* file = addSourceFile((root / name).string().c_str());
    parseCompilationUnit(file);
    return file;
  }

  // The code of the stop that `work` ends in, 0 when it returns.
  template <class Work>
  int32_t stopCode(Work work) {
    try {
      work();
    } catch (const CompileStop& stop) {
      return stop.code;
    }
    return 0;
  }

  // Compares names by identity, which relies on enterName giving one identifier for one text; it
  // walks every member and ignores all but MK_VARIABLE ones.
  bool hasField(ClassDef* cls, const char* name) {
    for (Member* m = classMembers(cls); m != nullptr; m = m->next)
      if (m->kind == MK_VARIABLE && m->name == enterName(name, T_IDENTIFIER)) return true;
    return false;
  }

  // The scratch directory for this test or case; useClassPath and parseSource write their files
  // below it.
  fs::path root;
  // Archives opened by useClassPath, which TearDown closes.
  std::vector<ZipFile*> opened;
};

// A class with one public int field whose name tells which copy of the class was read.
Bytes markedClass(const std::string& name, const std::string& marker) {
  ClassFileBuilder b(name);
  b.field(0x0001, marker, "I");
  return b.build();
}

// The archive stands first on the path, so its copy is read, and the path kept for the class is
// the member name inside the archive.
TEST_F(ClassPathTest, ArchiveAndDirectoryInPathOrder) {
  writeBytes(root / "a.jar", makeZip({{"p/C.class", markedClass("p/C", "fromJar")}}));
  writeBytes(root / "classes/p/C.class", markedClass("p/C", "fromDir"));
  useClassPath({(root / "a.jar").string(), (root / "classes").string()});
  ClassDef* cls = load("p", "C");
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(hasField(cls, "fromJar"));
  EXPECT_STREQ(cls->classFilePath, "p/C.class");
}

// The same two copies with the directory first: the path order alone decides.
TEST_F(ClassPathTest, DirectoryBeforeArchive) {
  writeBytes(root / "a.jar", makeZip({{"p/C.class", markedClass("p/C", "fromJar")}}));
  writeBytes(root / "classes/p/C.class", markedClass("p/C", "fromDir"));
  useClassPath({(root / "classes").string(), (root / "a.jar").string()});
  ClassDef* cls = load("p", "C");
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(hasField(cls, "fromDir"));
}

// With the source 100 seconds newer than the class file, the class comes from the parsed source,
// as its field and the SOURCE_PARSED flag show.
TEST_F(ClassPathTest, NewerSourceWinsOverAnOlderClassFile) {
  writeBytes(root / "classes/p/C.class", markedClass("p/C", "fromDir"));
  writeTextFile(root / "classes/p/C.java", "package p;\npublic class C { int fromSource; }\n");
  time_t now = std::time(nullptr);
  setModified(root / "classes/p/C.class", now - 100);
  setModified(root / "classes/p/C.java", now);
  useClassPath({(root / "classes").string()});
  ClassDef* cls = load("p", "C");
  ASSERT_NE(cls, nullptr);
  ASSERT_NE(cls->sourceFile, nullptr);
  EXPECT_TRUE(hasField(cls, "fromSource"));
  EXPECT_NE(cls->sourceFile->flags & SOURCE_PARSED, 0u);
}

// With the times the other way round the class file is read and no source file is attached.
TEST_F(ClassPathTest, NewerClassFileWinsOverAnOlderSource) {
  writeBytes(root / "classes/p/C.class", markedClass("p/C", "fromDir"));
  writeTextFile(root / "classes/p/C.java", "package p;\npublic class C { int fromSource; }\n");
  time_t now = std::time(nullptr);
  setModified(root / "classes/p/C.java", now - 100);
  setModified(root / "classes/p/C.class", now);
  useClassPath({(root / "classes").string()});
  ClassDef* cls = load("p", "C");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->sourceFile, nullptr);
  EXPECT_TRUE(hasField(cls, "fromDir"));
}

// foo.class holds p/Foo, which matches "foo" only if case is ignored; E.class holds q/E, a
// different class altogether.
TEST_F(ClassPathTest, ClassFilesWithOtherNames) {
  writeBytes(root / "classes/p/foo.class", markedClass("p/Foo", "x"));
  writeBytes(root / "classes/p/E.class", markedClass("q/E", "x"));
  std::string dir = (root / "classes").string();
  useClassPath({dir});
  testing::internal::CaptureStderr();
  // Only the case differs: passed over without a word, as on a file system that ignores case.
  EXPECT_EQ(load("p", "foo"), nullptr);
  // The wrong name gives null here and prints the single diagnostic expected at the end, with the
  // file, the name looked for and the name found.
  EXPECT_EQ(load("p", "E"), nullptr);
  // A lookup at a source position gives the E already known as an error class, with nothing more
  // printed, while foo stays absent.
  ClassDef* misnamed = lookupClass(package("p"), enterName("E", T_IDENTIFIER), 1, 1);
  ASSERT_NE(misnamed, nullptr);
  EXPECT_EQ(misnamed->kind, CLASS_KIND_ERROR);
  EXPECT_EQ(lookupClass(package("p"), enterName("foo", T_IDENTIFIER), 1, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvelix: name " + dir + "/p/E.class p.E q.E\n");
}

// Runs inside `root` with relative source names, so the expected class file paths are relative and
// do not depend on the scratch directory.
TEST_F(ClassPathTest, OutputPaths) {
  useClassPath({});
  auto source = [&](const char* name, const char* text) {
    writeTextFile(root / name, text);
    SourceFile* file = addSourceFile((root / name).string().c_str());
    parseCompilationUnit(file);
    return file;
  };
  fs::path previous = fs::current_path();
  // The working directory is changed for the whole test and put back at its end.
  fs::current_path(root);
  SourceFile* plain = source("A.java", "class A {}\n");
  // The name is replaced by a relative copy because classFilePath builds its path from the source
  // file's name.
  plain->name = mainArenaCopy("A.java");
  ClassDef* a = findClassInPackage(nullptr, enterName("A", T_IDENTIFIER), 0, 0);
  // Beside its source, never at the root.
  EXPECT_STREQ(classFilePath(a, false), "A.class");
  SourceFile* nested = source("src/p/B.java", "package p;\nclass B {}\n");
  nested->name = mainArenaCopy("src/p/B.java");
  ClassDef* b = findClassInPackage(package("p"), enterName("B", T_IDENTIFIER), 0, 0);
  // With no output directory the class file goes beside its source, whatever the package.
  EXPECT_STREQ(classFilePath(b, false), "src/p/B.class");
  global.outputDirectory = mainArenaCopy("out");
  fs::create_directories(root / "out");
  // With an output directory the path follows the package instead, and the package directory is
  // made on the way, as the next line checks.
  EXPECT_STREQ(classFilePath(b, true), "out/p/B.class");
  EXPECT_TRUE(fs::is_directory(root / "out/p"));
  // A package directory that cannot be made: reported, and no path.
  writeTextFile(root / "blocked/q", "a file where a directory should be");
  source("C.java", "package q;\nclass C {}\n");
  ClassDef* c = findClassInPackage(package("q"), enterName("C", T_IDENTIFIER), 0, 0);
  global.outputDirectory = mainArenaCopy("blocked");
  testing::internal::CaptureStderr();
  EXPECT_EQ(classFilePath(c, true), nullptr);
  // The second call prints nothing more: the expected output holds one "cannot make" line for two
  // calls.
  EXPECT_EQ(classFilePath(c, true), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvelix: cannot make blocked/q\n");
  fs::current_path(previous);
}

// An archive member's path copies a plain name as it stands, eight characters at a time and then
// one by one; any other name takes the name's conversion, wherever its one character that is not
// plain stands (a character above 0xff whose low byte is plain among them).
TEST_F(ClassPathTest, MemberPathsCopyPlainNamesAndConvertTheOthers) {
  // Builds the name as UTF-16 units from the ASCII text, with one unit replaced at `at`; npos
  // replaces nothing.
  auto name = [](const std::string& ascii, size_t at, uint16_t character) {
    std::vector<uint16_t> chars(ascii.begin(), ascii.end());
    if (at < chars.size()) chars[at] = character;
    return lookupName(chars.data(), static_cast<int32_t>(chars.size()), T_IDENTIFIER);
  };
  // Names of up to 32 characters are cut from two copies of these sixteen.
  const std::string sixteen = "ABCDEFGHIJKLMNOP";
  const size_t none = std::string::npos;
  struct Case {
    size_t length;
    size_t at;
    uint16_t character;
  } cases[] = {
      {1, none, 0},     {7, none, 0},      {8, none, 0},       {9, none, 0},       {16, none, 0},
      {12, 0, 0x141},   {12, 5, 0x141},    {12, 10, 0x141},    {16, 15, 0x100},    {9, 3, '~'},
      {9, 8, '~'},      {8, 2, '\\'},      {11, 9, '\\'},      {12, 4, 0x80},      {12, 11, 0xe9},
  };
  Package* p = package("p");
  for (const Case& c : cases) {
    std::string ascii = (sixteen + sixteen).substr(0, c.length);
    Identifier* id = name(ascii, c.at, c.character);
    // The expected path comes from the general conversion of the name buffer, so each case is
    // measured against the same reference whatever way the member path took.
    resetNameBuffer();
    appendIdentifier(id);
    std::string expected = std::string("p/") + nameBufferToNative(&global.tempArena) + ".class";
    EXPECT_EQ(zipEntryPath(p, id, ".class"), expected) << "length " << c.length << ", at " << c.at;
  }
}

// A damaged class file and the one diagnostic its load must print.
struct MalformedClass {
  const char* name;
  Bytes bytes;
  std::string expected;  // with {path} for the file
};

// Builds every case first, then runs each in a fresh fixture with the file at classes/p/C.class.
TEST_F(ClassPathTest, MalformedClassFiles) {
  std::vector<MalformedClass> cases;
  {
    ClassFileBuilder b("p/C");
    // Major version 46 is refused; its diagnostic takes the path and the version.
    b.major = 46;
    cases.push_back({"version 46", b.build(), "quorvelix: version {path} 46\n"});
  }
  {
    Bytes bytes = markedClass("p/C", "x");
    // Cut in half, so the file ends partway into the pool.
    bytes.resize(bytes.size() / 2);
    cases.push_back({"truncated", bytes, "quorvelix: truncated {path}\n"});
  }
  // Magic, minor 3, major 45 and a pool count of 9 with no entries after it: the file ends where
  // the first entry should begin.
  cases.push_back({"ten bytes", Bytes{0xCA, 0xFE, 0xBA, 0xBE, 0, 3, 0, 45, 0, 9}, "quorvelix: truncated {path}\n"});
  // Twelve bytes whose first four are not the class file magic.
  cases.push_back({"bad magic", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "quorvelix: magic {path}\n"});
  // Near the end of the bytes a tag still decides: an unknown one is the pool's fault.
  cases.push_back({"unknown tag as the last byte", Bytes{0xCA, 0xFE, 0xBA, 0xBE, 0, 3, 0, 45, 0, 2, 15},
                   "quorvelix: pool {path}\n"});
  // Tag 1 announces a Utf8 entry, but only one byte of its two-byte length follows.
  cases.push_back({"Utf8 tag and one byte at the end", Bytes{0xCA, 0xFE, 0xBA, 0xBE, 0, 3, 0, 45, 0, 2, 1, 0},
                   "quorvelix: truncated {path}\n"});
  // Each refused tag is followed by four bytes, so the diagnostic comes from the tag and not from
  // the end of the file.
  for (uint8_t tag : {2, 15}) {
    ClassFileBuilder b("p/C");
    b.rawEntry({tag, 0, 0, 0, 0});
    cases.push_back({tag == 2 ? "tag 2" : "tag 15", b.build(), "quorvelix: pool {path}\n"});
  }
  {
    ClassFileBuilder b("p/C");
    // The default 0x0021 plus 0x4000, a bit the reader refuses.
    b.flags = 0x4021;
    cases.push_back({"class flag 0x4000", b.build(), "quorvelix: class flags {path}\n"});
  }
  {
    ClassFileBuilder b("p/C");
    // 0x0041 is public plus 0x0040, a bit the reader refuses on a method.
    b.method(0x0041, "m", "()V");
    cases.push_back({"method flag 0x40", b.build(), "quorvelix: method flags {path}\n"});
  }
  {
    // The file ends after the method's flags: the flags are what is reported, not the end.
    ClassFileBuilder b("p/C");
    b.method(0x0041, "m", "()V");
    Bytes bytes = b.build();
    // The method's name index, descriptor index and attribute count, plus the class's attribute
    // count, take 8 bytes, so the cut leaves the file ending just after the method's flags.
    bytes.resize(bytes.size() - 8);
    cases.push_back({"method flag 0x40, cut off after it", bytes, "quorvelix: method flags {path}\n"});
  }
  {
    ClassFileBuilder b("p/C");
    b.method(0x0001, "m", "()V");
    Bytes bytes = b.build();
    // Six bytes off leaves the flags and the name index, so the file ends where the descriptor
    // index should be.
    bytes.resize(bytes.size() - 6);
    cases.push_back({"method cut off after its name", bytes, "quorvelix: truncated {path}\n"});
  }
  {
    ClassFileBuilder b("p/C");
    // Three hundred dimensions, more than the 255 the class file format allows.
    b.field(0x0001, "deep", std::string(300, '[') + "I");
    cases.push_back({"300 array dimensions", b.build(), "quorvelix: field {path}\n"});
  }
  {
    ClassFileBuilder b("p/C");
    // this_class points at a Utf8 entry rather than a Class entry.
    b.thisClass = b.utf8("not a class entry");
    cases.push_back({"this_class not a class", b.build(), "quorvelix: name {path}\n"});
  }
  {
    ClassFileBuilder b("p/C");
    b.thisClass = 0;
    cases.push_back({"this_class 0", b.build(), "quorvelix: name {path}\n"});
  }
  {
    // The header and then 16 zero bytes: the pool count is 0, the flags are 0 and this_class is 0,
    // so the name check is reached before the file runs out.
    Bytes zeros{0xCA, 0xFE, 0xBA, 0xBE, 0, 3, 0, 45};
    zeros.resize(zeros.size() + 16, 0);
    cases.push_back({"all zeros after the header", zeros, "quorvelix: name {path}\n"});
  }
  {
    ClassFileBuilder b("p/C");
    // The parameter list is never closed by ')'.
    b.method(0x0001, "m", "(I");
    cases.push_back({"method descriptor cut off", b.build(), "quorvelix: method {path}\n"});
  }
  {
    ClassFileBuilder b("p/C");
    // 999 lies past the few entries this builder made.
    b.superClass = 999;
    cases.push_back({"superclass index out of the pool", b.build(), "quorvelix: supertype {path}\n"});
  }
  {
    ClassFileBuilder b("p/C");
    // 0x0019 is public static final; the field is declared as a String but its ConstantValue
    // points at an Integer entry.
    Bytes attribute = b.constantValue(b.integer(5));
    b.field(0x0019, "S", "Ljava/lang/String;", attribute, 1);
    cases.push_back({"an int constant for a String field", b.build(), "quorvelix: constant {path}\n"});
  }
  // Each case gets a fresh SetUp, so the class table does not remember the unusable p.C from the
  // case before.
  for (const MalformedClass& c : cases) {
    SetUp();
    std::string dir = (root / "classes").string();
    writeBytes(root / "classes/p/C.class", c.bytes);
    useClassPath({dir});
    testing::internal::CaptureStderr();
    EXPECT_EQ(load("p", "C"), nullptr) << c.name;
    // Known to be unusable: a second use is silent, and the lookup that gives back the
    // unusable class, so that its uses report nothing more, is silent too.
    EXPECT_EQ(load("p", "C"), nullptr) << c.name;
    ClassDef* unusable = lookupClass(package("p"), enterName("C", T_IDENTIFIER), 1, 1);
    ASSERT_NE(unusable, nullptr) << c.name;
    EXPECT_EQ(unusable->kind, CLASS_KIND_ERROR) << c.name;
    std::string expected = c.expected;
    // "{path}" is six characters, replaced by the file's full path under the scratch directory.
    expected.replace(expected.find("{path}"), 6, dir + "/p/C.class");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected) << c.name;
    TearDown();
  }
  // The loop ended with TearDown, so SetUp runs once more for the TearDown the fixture itself
  // calls after the test.
  SetUp();
}

// A damaged member of an archive is named with its archive.
TEST_F(ClassPathTest, DamagedArchiveMemberIsNamedWithItsArchive) {
  // The class file is cut in half and then stored in an archive.
  Bytes bytes = markedClass("p/C", "x");
  bytes.resize(bytes.size() / 2);
  writeBytes(root / "a.jar", makeZip({{"p/C.class", bytes}}));
  useClassPath({(root / "a.jar").string()});
  testing::internal::CaptureStderr();
  EXPECT_EQ(load("p", "C"), nullptr);
  // The diagnostic names the archive with the member's path in parentheses after it.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvelix: truncated " + (root / "a.jar").string() + "(p/C.class)\n");
}

TEST_F(ClassPathTest, WhatIsReadFromAGoodClassFile) {
  // Outer lists two inner classes: its own member In, and Other, which belongs to q.Outer.
  ClassFileBuilder outer("p/Outer");
  uint16_t innerEntry = outer.classEntry("p/Outer$In");
  uint16_t outerEntry = outer.thisClass;
  uint16_t otherInner = outer.classEntry("q/Outer$Other");
  uint16_t otherOuter = outer.classEntry("q/Outer");
  // The second entry names a class of the same simple name in another package: not ours.
  outer.innerClasses({{innerEntry, outerEntry, outer.utf8("In"), 0x0001},
                      {otherInner, otherOuter, outer.utf8("Other"), 0x0009}});
  Bytes stringConstant = outer.constantValue(outer.string("hello"));
  // Both constants are public static final; TEXT is read as a kept String constant and ANSWER as
  // an int.
  outer.field(0x0019, "TEXT", "Ljava/lang/String;", stringConstant, 1);
  Bytes intConstant = outer.constantValue(outer.integer(42));
  outer.field(0x0019, "ANSWER", "I", intConstant, 1);
  outer.field(0x0001, "plain", "[[J");
  writeBytes(root / "classes/p/Outer.class", outer.build());

  ClassFileBuilder in("p/Outer$In");
  uint16_t self = in.thisClass;
  uint16_t enclosing = in.classEntry("p/Outer");
  in.innerClasses({{self, enclosing, in.utf8("In"), 0x0001}});
  // The constructor of the member class In takes its enclosing Outer first, then an int.
  in.method(0x0001, "<init>", "(Lp/Outer;I)V");
  writeBytes(root / "classes/p/Outer$In.class", in.build());

  ClassFileBuilder face("p/Face");
  // 0x0601 is public, interface and abstract, which should give an interface.
  face.flags = 0x0601;
  writeBytes(root / "classes/p/Face.class", face.build());

  useClassPath({(root / "classes").string()});
  testing::internal::CaptureStderr();
  ClassDef* cls = load("p", "Outer");
  ASSERT_NE(cls, nullptr);
  // Members come back in the file's order: TEXT, ANSWER, then plain.
  Member* text = classMembers(cls);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->constantState, FIELD_CONSTANT_KEPT);
  auto* value = static_cast<StringValue*>(text->constantValue);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(stringValueChars(value)), value->length), u"hello");
  // The int constant's value is kept as an int32_t.
  EXPECT_EQ(*static_cast<int32_t*>(text->next->constantValue), 42);
  EXPECT_EQ(text->next->next->constantState, FIELD_CONSTANT_NONE);
  EXPECT_STREQ(typeToString(text->next->next->type), "long[][]");
  ASSERT_NE(cls->innerClasses, nullptr);
  // Only In is kept as a member class; the entry for q.Outer$Other is dropped.
  EXPECT_EQ(cls->innerClasses->next, nullptr);

  ClassDef* inner = load("p", "Outer$In");
  ASSERT_NE(inner, nullptr);
  // The member class keeps its binary name; its simple name is the entry's.
  EXPECT_STREQ(classToString(inner), "p.Outer$In");
  EXPECT_STREQ(identToString(inner->name), "In");
  EXPECT_EQ(inner->outer, cls);
  Member* constructor = classMembers(inner);
  ASSERT_NE(constructor, nullptr);
  EXPECT_EQ(constructor->kind, MK_CONSTRUCTOR);
  // The enclosing instance taken first is marked synthetic, and the declared int is not.
  EXPECT_NE(constructor->parameters->modifiers & M_SYNTHETIC, 0);
  EXPECT_EQ(constructor->parameters->next->modifiers & M_SYNTHETIC, 0);

  ClassDef* interface = load("p", "Face");
  ASSERT_NE(interface, nullptr);
  EXPECT_EQ(interface->kind, CLASS_KIND_INTERFACE);
  // Nothing at all is printed for these good files.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// One set of class files with a supertype cycle, the class to load and the single diagnostic it
// must give.
struct SupertypeCycle {
  const char* name;
  std::vector<std::pair<std::string, Bytes>> classes;  // internal name, file
  const char* loaded;
  std::string expected;
};

// 0x0601 makes an interface whose one superinterface is `superinterface`; the superclass stays
// java/lang/Object.
Bytes interfaceFile(const std::string& name, const std::string& superinterface) {
  ClassFileBuilder b(name);
  b.flags = 0x0601;
  b.interfaces.push_back(b.classEntry(superinterface));
  return b.build();
}

// Each case has its own fixture; the load stops the compile as fatal and names the cycle once.
TEST_F(ClassPathTest, SupertypeCyclesAmongClassFilesStopTheCompileOnce) {
  std::vector<SupertypeCycle> cases = {
      {"a class that extends itself", {{"p/A", ClassFileBuilder("p/A", "p/A").build()}}, "A", "quorvelix: circular p.A\n"},
      {"two classes",
       {{"p/A", ClassFileBuilder("p/A", "p/B").build()}, {"p/B", ClassFileBuilder("p/B", "p/A").build()}},
       "A",
       "quorvelix: circular p.A\n"},
      {"two interfaces", {{"p/I", interfaceFile("p/I", "p/J")}, {"p/J", interfaceFile("p/J", "p/I")}}, "I",
       "quorvelix: circular p.I\n"},
      {"a cycle above the class looked for",
       {{"p/C", ClassFileBuilder("p/C", "p/A").build()},
        {"p/A", ClassFileBuilder("p/A", "p/B").build()},
        {"p/B", ClassFileBuilder("p/B", "p/A").build()}},
       "C",
       "quorvelix: circular p.A\n"},
  };
  for (const SupertypeCycle& c : cases) {
    SetUp();
    for (const auto& [name, bytes] : c.classes) writeBytes(root / "classes" / (name + ".class"), bytes);
    useClassPath({(root / "classes").string()});
    testing::internal::CaptureStderr();
    // The lambda lets stopCode catch the stop that the load ends in.
    EXPECT_EQ(stopCode([&] { load("p", c.loaded); }), STOP_FATAL) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.name;
    TearDown();
  }
  SetUp();
}

TEST_F(ClassPathTest, ASourceClassExtendingACycleOfClassFilesHearsOfItOnce) {
  writeBytes(root / "classes/p/A.class", ClassFileBuilder("p/A", "p/B").build());
  writeBytes(root / "classes/p/B.class", ClassFileBuilder("p/B", "p/A").build());
  useClassPath({(root / "classes").string()});
  // A source class whose superclass p.A stands in a cycle of class files.
  SourceFile* file = parseSource("S.java", "class S extends p.A {}\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(stopCode([] { resolveAllSupertypes(); }), STOP_FATAL);
  // The caret stands at column 18 of the echoed line, under the A of "p.A": 16 characters of
  // "class S extends " and two for "p.".
  std::string expected = std::string(file->name) + ":1: circular p.A\nclass S extends p.A {}\n                  ^\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

TEST_F(ClassPathTest, ASuperclassChainOf7000ClassFilesResolves) {
  // Each class extends the next, and the last extends java/lang/Object.
  constexpr int chain = 7000;
  for (int i = 0; i < chain; i++) {
    std::string name = "p/K" + std::to_string(i);
    std::string super = i + 1 < chain ? "p/K" + std::to_string(i + 1) : "java/lang/Object";
    writeBytes(root / "classes" / (name + ".class"), ClassFileBuilder(name, super).build());
  }
  useClassPath({(root / "classes").string()});
  parseSource("S.java", "class S extends p.K0 {}\n");
  testing::internal::CaptureStderr();
  // Resolving S's supertypes has to go through all 7,000 files, and nothing is printed.
  resolveAllSupertypes();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ClassDef* s = findClassInPackage(nullptr, enterName("S", T_IDENTIFIER), 0, 0);
  ASSERT_NE(s, nullptr);
  int32_t length = 0;
  ClassDef* top = s;
  // The walk counts links S to K0, each K to the next, and K6999 to Object: 7,001 links, which is
  // chain + 1.
  for (; top->superclass != nullptr && top->superclass->resolved != nullptr; top = top->superclass->resolved) length++;
  EXPECT_EQ(length, chain + 1);
  EXPECT_EQ(top, objectClass);
  EXPECT_TRUE(refReachesClass(s->superclass, objectClass));
  // A member class that none of them has is looked for through the whole chain.
  EXPECT_EQ(findMemberClass(s, enterName("Missing", T_IDENTIFIER), nullptr, nullptr), nullptr);
}

TEST_F(ClassPathTest, ALongDottedNameOffThePathIsProbedOncePerPackage) {
  // Only q/C exists; no directory q/x exists below the classes directory.
  writeBytes(root / "classes/q/C.class", markedClass("q/C", "shallow"));
  useClassPath({(root / "classes").string()});
  Identifier* x = enterName("x", T_IDENTIFIER);
  Package* qx = getPackage(package("q"), x);
  Package* deep = qx;
  // A package 2,002 levels deep: q, then x 2,001 times.
  for (int i = 0; i < 2000; i++) deep = getPackage(deep, x);
  int64_t before = pathQueryCount();
  EXPECT_EQ(findNestedClass(deep, enterName("C", T_IDENTIFIER), 0, 0), nullptr);
  // Fewer than 100 path queries for 2,002 levels: once q.x is missing, the deeper packages below
  // it are not probed one by one.
  EXPECT_LT(pathQueryCount() - before, 100);
  // Once the compiler has made the package's directory in the output directory, which is on the
  // class path, the package found missing is looked for again.
  global.outputDirectory = mainArenaCopy((root / "classes").c_str());
  // W is a class made only to have its package directory made in the output directory by
  // classFilePath.
  ClassDef* written = newClassDef(CLASS_KIND_CLASS, enterName("W", T_IDENTIFIER));
  written->package = qx;
  ASSERT_NE(classFilePath(written, true), nullptr);
  writeBytes(root / "classes/q/x/D.class", markedClass("q/x/D", "made"));
  // D is found in q.x, the package the lookup above found missing.
  ClassDef* made = loadClass(qx, enterName("D", T_IDENTIFIER), 0, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(hasField(made, "made"));
}

// A descriptor read once serves later methods of the same descriptor, yet every mention of a class
// that cannot be found is still reported where it stands, and every method's types name the class
// its descriptor names.
TEST_F(ClassPathTest, MethodsOfOneDescriptorEachNameItsClasses) {
  // q/Y exists and nowhere/X does not.
  writeBytes(root / "classes/q/Y.class", ClassFileBuilder("q/Y").build());
  ClassFileBuilder b("p/D");
  b.method(0x0001, "a", "(Lnowhere/X;Lq/Y;)V");
  b.method(0x0001, "b", "(Lnowhere/X;Lq/Y;)V");
  b.method(0x0001, "c", "(Lnowhere/X;Lq/Y;)V");
  b.method(0x0001, "d", "([Lq/Y;I)Lq/Y;");
  b.method(0x0001, "e", "([Lq/Y;I)Lq/Y;");
  writeBytes(root / "classes/p/D.class", b.build());
  useClassPath({(root / "classes").string()});
  // Y is read before the capture starts, so the captured output holds only what reading D prints.
  ASSERT_NE(load("q", "Y"), nullptr);
  testing::internal::CaptureStderr();
  ClassDef* cls = load("p", "D");
  std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_NE(cls, nullptr);
  int32_t reports = 0;
  // Counts each "undef nowhere.X" in the output; three methods name X, so three reports are
  // expected.
  for (size_t at = printed.find("undef nowhere.X"); at != std::string::npos; at = printed.find("undef nowhere.X", at + 1))
    reports++;
  EXPECT_EQ(reports, 3) << printed;
  ClassDef* y = findClassInPackage(package("q"), enterName("Y", T_IDENTIFIER), 0, 0);
  int32_t methods = 0;
  for (Member* m = classMembers(cls); m != nullptr; m = m->next) {
    if (m->kind != MK_METHOD) continue;
    methods++;
    std::vector<const Type*> types;
    for (Parameter* p = m->parameters; p != nullptr; p = p->next) types.push_back(p->type);
    ASSERT_EQ(types.size(), 2u) << identToString(m->name);
    // The void methods are a, b and c, whose parameters are X and Y; d and e take Y[] and int and
    // return Y.
    if (m->type->kind == TK_VOID) {
      EXPECT_EQ(types[0]->kind, TK_CLASS);
      EXPECT_EQ(types[0]->classRef->name, enterName("X", T_IDENTIFIER));
      EXPECT_EQ(types[1]->classRef->resolved, y);
    } else {
      EXPECT_EQ(types[0]->kind, TK_ARRAY);
      EXPECT_EQ(types[0]->element->classRef->resolved, y);
      EXPECT_EQ(types[1]->kind, TK_INT);
      EXPECT_EQ(m->type->classRef->resolved, y);
    }
  }
  EXPECT_EQ(methods, 5);
}

// Names and descriptors that differ only between their first and last eight bytes, of one length,
// or that are shorter than eight bytes, each stand for their own classes, however often repeated.
TEST_F(ClassPathTest, DescriptorsAlikeAtTheirEdgesNameTheirOwnClasses) {
  // The first two have one length and the same first and last eight bytes, differing in the
  // middle; B and C are shorter than eight; Long and Lung have one length and differ in one byte.
  const std::vector<std::string> names = {"q/EdgesAreAlike1ButNotInTheMiddle", "q/EdgesAreAlike2ButNotInTheMiddle",
                                          "q/B", "q/C", "q/Long", "q/Lung"};
  for (const std::string& name : names) writeBytes(root / ("classes/" + name + ".class"), ClassFileBuilder(name).build());
  ClassFileBuilder b("p/E");
  std::vector<std::string> expected;
  // Three rounds of six names give 18 fields and 18 methods, with `expected` holding the simple
  // name for the field and method of each position.
  for (int32_t round = 0; round < 3; round++)
    for (const std::string& name : names) {
      b.field(0x0001, "f" + std::to_string(expected.size()), "L" + name + ";");
      b.method(0x0001, "m" + std::to_string(expected.size()), "(L" + name + ";)V");
      expected.push_back(name.substr(2));
    }
  writeBytes(root / "classes/p/E.class", b.build());
  useClassPath({(root / "classes").string()});
  ClassDef* cls = load("p", "E");
  ASSERT_NE(cls, nullptr);
  size_t fields = 0;
  size_t methods = 0;
  for (Member* m = classMembers(cls); m != nullptr; m = m->next) {
    // A field's class is its own type; a method's is its one parameter's type.
    const Type* type = m->kind == MK_VARIABLE ? m->type : m->parameters->type;
    // Fields and methods are counted apart, so each is checked against its own position in
    // `expected`.
    size_t& at = m->kind == MK_VARIABLE ? fields : methods;
    ASSERT_LT(at, expected.size());
    ASSERT_NE(classOfType(type), nullptr) << identToString(m->name);
    EXPECT_STREQ(identToString(classOfType(type)->name), expected[at].c_str()) << identToString(m->name);
    at++;
  }
  EXPECT_EQ(fields, expected.size());
  EXPECT_EQ(methods, expected.size());
}

// The class read, named in its own descriptors: read whole, every mention is the class, silently;
// a read that fails reports each mention, as a reference of its own, and its members stand as far
// as the read went.
TEST_F(ClassPathTest, TheClassReadNamedInItsOwnDescriptors) {
  struct Case {
    const char* name;
    uint16_t lastFlags;  // of the last method
    int32_t reports;
    int32_t members;
  };
  // S is read whole, so its four mentions of itself are the class and nothing is printed. F's last
  // method has a refused flag, so its load fails and each of the four mentions is reported.
  for (const Case& c : {Case{"S", 0x0001, 0, 3}, Case{"F", 0x0041, 4, 3}}) {
    std::string internal = std::string("p/") + c.name;
    std::string mention = "L" + internal + ";";
    ClassFileBuilder b(internal);
    b.field(0x0001, "f", mention);
    // The class is named as the field's type, as a parameter, as the element of an array parameter
    // and as the return type: four mentions.
    b.method(0x0001, "m", "(" + mention + "[" + mention + ")" + mention);
    b.method(c.lastFlags, "last", "()V");
    writeBytes(root / ("classes/" + internal + ".class"), b.build());
    useClassPath({(root / "classes").string()});
    testing::internal::CaptureStderr();
    ClassDef* loaded = load("p", c.name);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded == nullptr, c.reports > 0) << c.name;
    int32_t reports = 0;
    std::string undef = std::string("undef p.") + c.name;
    for (size_t at = printed.find(undef); at != std::string::npos; at = printed.find(undef, at + 1)) reports++;
    EXPECT_EQ(reports, c.reports) << c.name << ": " << printed;
    ClassDef* cls = findClassInPackage(package("p"), enterName(c.name, T_IDENTIFIER), 0, 0);
    ASSERT_NE(cls, nullptr) << c.name;
    std::vector<const ClassRef*> mentions;
    int32_t members = 0;
    // Each member adds a mention for a class type and one for each parameter; the array parameter
    // is counted through its element.
    for (Member* m = classMembers(cls); m != nullptr; m = m->next, members++) {
      if (m->type != nullptr && m->type->kind == TK_CLASS) mentions.push_back(m->type->classRef);
      for (Parameter* p = m->parameters; p != nullptr; p = p->next)
        mentions.push_back(p->type->kind == TK_ARRAY ? p->type->element->classRef : p->type->classRef);
    }
    // F keeps all three members, the refused method among them.
    EXPECT_EQ(members, c.members) << c.name;
    ASSERT_EQ(mentions.size(), 4u) << c.name;
    for (size_t i = 0; i < mentions.size(); i++) {
      if (c.reports == 0) {
        EXPECT_EQ(mentions[i]->resolved, cls) << c.name << " " << i;
      } else {
        ASSERT_NE(mentions[i]->resolved, nullptr) << c.name << " " << i;
        EXPECT_EQ(mentions[i]->resolved->kind, CLASS_KIND_ERROR) << c.name << " " << i;
        // After a failed read each mention has its own reference, so no two entries in `mentions`
        // are the same.
        for (size_t j = 0; j < i; j++) EXPECT_NE(mentions[i], mentions[j]) << c.name << " " << i;
      }
    }
    // A fresh fixture for the next case; ending with SetUp also leaves the fixture ready for the
    // TearDown that follows the test.
    TearDown();
    SetUp();
  }
}

TEST_F(ClassPathTest, TheErrorLimitInsideAReadLeaksNothing) {
  ClassFileBuilder b("p/C");
  // Ten fields, each naming a different missing class, so reading the class reports ten missing
  // classes unless something stops it first.
  for (int i = 0; i < 10; i++) b.field(0x0001, "f" + std::to_string(i), "Lnowhere/Missing" + std::to_string(i) + ";");
  writeBytes(root / "classes/p/C.class", b.build());
  useClassPath({(root / "classes").string()});
  // With a limit of 5, the reports stop the compile while the class is still being read.
  global.maxErrors = 5;
  testing::internal::CaptureStderr();
  int32_t code = 0;
  try {
    load("p", "C");
  } catch (const CompileStop& stop) {
    code = stop.code;
  }
  // The reports themselves are not checked, only the code of the stop.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, STOP_ERROR_LIMIT);
}

// The descriptors this process holds open.
int32_t openDescriptorCount() {
  // Counts the entries of /proc/self/fd; the iterator's own descriptor is counted on every call
  // alike, so two counts can be compared.
  int32_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) count++;
  return count;
}

// One archive's bytes, whether zipOpen should accept it, and whether p/C.class should then read
// back whole.
struct MalformedArchive {
  const char* name;
  Bytes bytes;
  bool opens;
  bool reads;
};

TEST_F(ClassPathTest, Archives) {
  Bytes good = markedClass("p/C", "x");
  std::string comment70000(70000, 'c');
  // Flag bit 0 marks the member encrypted: the archive opens, but the read must fail.
  ZipMember encrypted{"p/C.class", good};
  encrypted.flags = 1;
  ZipMember method12{"p/C.class", good};
  // A method number other than 0 and 8, written into both headers.
  method12.method = 12;
  ZipMember wrapped{"p/C.class", good};
  // Only the central header claims this size, which no 32-bit offset plus size can reach.
  wrapped.compressedSize = 0xFFFFFFF0;
  ZipOptions fakeEnd;
  // The comment holds an end record signature followed by "x", so the last signature in the file
  // is inside the comment and not at the real end record.
  fakeEnd.comment = std::string("PK\x05\x06", 4) + "x";
  ZipOptions overrun;
  // The end record claims 1,000 more bytes of directory than were written.
  overrun.directorySizeDelta = 1000;
  ZipOptions selfExtracting;
  // 100 bytes before the archive, with every offset counted from the zip data and not from the
  // file.
  selfExtracting.prefix = Bytes(100, 0x90);
  ZipOptions longComment;
  longComment.comment = comment70000;
  // 70,001 members: the end record's 16-bit count says 4,465, the directory's size holds them all.
  std::vector<ZipMember> many;
  // Empty members d/0 to d/69999 come first, and p/C.class is the last of 70,001.
  for (int32_t i = 0; i < 70000; i++) many.push_back({"d/" + std::to_string(i), {}});
  many.push_back({"p/C.class", good});
  ZipOptions countShort;
  // The end record's count is one below the members in the directory.
  countShort.countDelta = -1;
  ZipOptions zip64;
  zip64.zip64 = true;
  ZipOptions zip64CountShort = zip64;
  zip64CountShort.countDelta = -1;
  ZipMember zip64Member{"p/C.class", good, true};
  zip64Member.zip64Extra = true;
  ZipMember zip64Cut = zip64Member;
  zip64Cut.zip64Short = true;
  std::vector<ZipMember> manyZip64 = many;
  manyZip64.back() = zip64Member;
  // A good archive with zip64 end records, damaged on the next line.
  Bytes locatorAstray = makeZip({{"p/C.class", good}}, zip64);
  // The locator's offset of the zip64 end record, one byte off.
  locatorAstray[locatorAstray.size() - 22 - 20 + 8]++;
  ZipMember zip64Size{"p/C.class", good};
  // An uncompressed size of 0xFFFFFFFF marks a zip64 value, but this member has no zip64 extra
  // field.
  zip64Size.uncompressedSize = 0xFFFFFFFF;
  std::vector<MalformedArchive> cases = {
      {"stored", makeZip({{"p/C.class", good}}), true, true},
      {"deflated", makeZip({{"p/C.class", good, true}}), true, true},
      {"a comment holding a fake end signature", makeZip({{"p/C.class", good}}, fakeEnd), true, true},
      {"central directory overrun", makeZip({{"p/C.class", good}}, overrun), false, false},
      {"wrapped sizes", makeZip({wrapped}), false, false},
      {"a program in front", makeZip({{"p/C.class", good}}, selfExtracting), false, false},
      {"a 70,000-byte comment", makeZip({{"p/C.class", good}}, longComment), false, false},
      {"encrypted member", makeZip({encrypted}), true, false},
      {"method 12", makeZip({method12}), true, false},
      {"70,001 members with a wrapped count", makeZip(many), true, true},
      {"a count short of the directory", makeZip({{"a/A.class", good}, {"p/C.class", good}}, countShort), false, false},
      {"zip64 end records", makeZip({{"p/C.class", good}}, zip64), true, true},
      {"70,001 members with zip64 end records and a zip64 member", makeZip(manyZip64, zip64), true, true},
      {"a zip64 count short of the directory", makeZip({{"a/A.class", good}, {"p/C.class", good}}, zip64CountShort),
       false, false},
      {"a zip64 locator that points astray", locatorAstray, false, false},
      {"sizes and offset in a zip64 extra field", makeZip({zip64Member}), true, true},
      {"a zip64 extra field cut short", makeZip({zip64Cut}), false, false},
      {"a zip64 size mark without its extra field", makeZip({zip64Size}), false, false},
      {"empty file", Bytes{}, false, false},
      {"not a zip", Bytes(100, 'x'), false, false},
  };
  // Every case rewrites a.jar at the same path, and the diagnostic names that path.
  for (const MalformedArchive& c : cases) {
    fs::path path = root / "a.jar";
    writeBytes(path, c.bytes);
    testing::internal::CaptureStderr();
    int32_t descriptors = openDescriptorCount();
    // The descriptor counts around this call show whether opening leaves one held.
    ZipFile* archive = zipOpen(path.c_str());
    // Open or refused, an archive holds no descriptor: a path may list more than the process has.
    EXPECT_EQ(openDescriptorCount(), descriptors) << c.name;
    std::string opened = testing::internal::GetCapturedStderr();
    EXPECT_EQ(archive != nullptr, c.opens) << c.name;
    // Opening prints nothing; a refused archive prints one "zip" line naming it.
    EXPECT_EQ(opened, c.opens ? "" : "quorvelix: zip " + path.string() + "\n") << c.name;
    if (archive == nullptr) continue;
    ZipEntry* entry = zipFindEntry(archive, "p/C.class");
    ASSERT_NE(entry, nullptr) << c.name;
    // The buffer is exactly the size the directory gives, and the read fills it.
    Bytes read(zipEntrySize(archive, entry));
    testing::internal::CaptureStderr();
    bool ok = zipReadEntry(archive, entry, read.data(), static_cast<uint32_t>(read.size()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.reads) << c.name;
    if (ok) {
      // A read that succeeds must give back the class file exactly, deflated or stored.
      EXPECT_EQ(read, good) << c.name;
    }
    zipClose(archive);
  }
}

TEST_F(ClassPathTest, ArchivePackageTable) {
  Bytes c = markedClass("a/b/C", "x");
  fs::path path = root / "p.jar";
  // Two members in a/b and one at the top, so the packages are "a/b/" and the unnamed one "".
  writeBytes(path, makeZip({{"a/b/C.class", c}, {"a/b/D.class", c}, {"Top.class", c}}));
  ZipFile* archive = zipOpen(path.c_str());
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->packageCount, 2);
  EXPECT_TRUE(zipHasPackage(archive, "a/b/"));
  EXPECT_TRUE(zipHasPackage(archive, ""));
  // a/ holds no member of its own, only the package a/b/ below it, so it is not one of the
  // archive's packages.
  EXPECT_FALSE(zipHasPackage(archive, "a/"));
  EXPECT_EQ(zipFindEntry(archive, "a/b/E.class"), nullptr);
  zipClose(archive);
}

// A directory written in the order of its names is searched by halves, with no member table: it
// finds what the same members in another order find (the first of two of one name, no name that
// only begins another), in at most one probe more than the halvings of the directory.
TEST_F(ClassPathTest, SortedArchiveDirectoryIsSearchedByHalves) {
  // Holds a duplicate name, a member "a/b" without a slash, names that begin alike (a/b/C.class
  // and a/b/Cx.class, a/b and a/bc) and a byte above 0x7F.
  std::vector<std::string> names = {"A.class", "a/B.class", "a/b", "a/b/C.class", "a/b/C.class", "a/b/Cx.class",
                                    "a/bc/D.class", "z/\xff.class"};
  for (int32_t i = 0; i < 1000; i++) {
    char name[32];
    // Five zero-padded digits make the numeric order the byte order.
    std::snprintf(name, sizeof name, "m/n/M%05d.class", i);
    names.push_back(name);
  }
  // std::string compares as unsigned char, so "z/\xff.class" sorts after every ASCII name.
  std::sort(names.begin(), names.end());
  std::vector<ZipMember> sorted;
  // Member i holds i % 7 bytes of the value i, so some members are empty and the contents differ.
  for (size_t i = 0; i < names.size(); i++) sorted.push_back({names[i], Bytes(i % 7, static_cast<uint8_t>(i))});
  // The same members in reverse order, which are not in name order.
  std::vector<ZipMember> shuffled(sorted.rbegin(), sorted.rend());
  writeBytes(root / "sorted.jar", makeZip(sorted));
  writeBytes(root / "shuffled.jar", makeZip(shuffled));
  ZipFile* inOrder = zipOpen((root / "sorted.jar").c_str());
  ZipFile* outOfOrder = zipOpen((root / "shuffled.jar").c_str());
  ASSERT_NE(inOrder, nullptr);
  ASSERT_NE(outOfOrder, nullptr);
  EXPECT_TRUE(inOrder->sorted);
  EXPECT_FALSE(outOfOrder->sorted);
  EXPECT_EQ(inOrder->entrySlots, nullptr);
  // The fewest halvings that bring the directory down to one entry; 1,008 entries give 10, so at
  // most 11 probes.
  int32_t halvings = 0;
  while ((1 << halvings) < inOrder->entryCount) halvings++;
  std::vector<std::string> keys = names;
  // Keys that are absent: the empty name, package prefixes, names a character short or a character
  // long, one before and one after every name, and the number just past the last.
  for (const char* missing : {"", "a", "a/", "a/b/", "a/b/C", "a/b/C.clas", "a/b/C.classx", "0", "zz", "m/n/M01000.class"})
    keys.push_back(missing);
  for (const std::string& key : keys) {
    int64_t before = zipProbeCount();
    ZipEntry* found = zipFindEntry(inOrder, key.c_str());
    EXPECT_LE(zipProbeCount() - before, halvings + 1) << key;
    ZipEntry* expected = zipFindEntry(outOfOrder, key.c_str());
    ASSERT_EQ(found != nullptr, expected != nullptr) << key;
    if (found == nullptr) continue;
    EXPECT_EQ(std::string(zipEntryName(inOrder, found), found->nameLength), key);
    // Each the first of its name in its own directory.
    for (const ZipEntry* e = inOrder->entries; e < found; e++)
      EXPECT_NE(std::string(zipEntryName(inOrder, e), e->nameLength), key);
    for (const ZipEntry* e = outOfOrder->entries; e < expected; e++)
      EXPECT_NE(std::string(zipEntryName(outOfOrder, e), e->nameLength), key);
  }
  // The sorted order is "A.class", "a/B.class", "a/b", then the two "a/b/C.class", so the first of
  // them is at index 3.
  EXPECT_EQ(zipFindEntry(inOrder, "a/b/C.class") - inOrder->entries, 3);
  EXPECT_TRUE(zipHasPackage(inOrder, "a/b/"));
  EXPECT_TRUE(zipHasPackage(inOrder, ""));
  // m/ holds only the m/n/ package, no member of its own.
  EXPECT_FALSE(zipHasPackage(inOrder, "m/"));
  zipClose(inOrder);
  zipClose(outOfOrder);
}

// An archive opened through its index answers every lookup and read as the same archive opened
// by reading its directory, sorted or not; an index that no longer matches the archive's length
// and time is not used; a damaged one that still matches answers without a read outside its
// mapping or a probe without end.
TEST_F(ClassPathTest, ArchiveIndexAnswersAsTheDirectory) {
  // The backslash, written "\\" in the source, is one character of a directory name; a duplicate
  // and a byte above 0x7F are there as in the sorted-directory test.
  std::vector<std::string> names = {"A.class", "a/B.class", "a/b/C.class", "a/b/C.class", "a\\w/D.class", "z/\xff.class"};
  for (int32_t i = 0; i < 300; i++) names.push_back("m/n/M" + std::to_string(i) + ".class");
  std::vector<std::string> keys = names;
  for (const char* missing : {"", "a", "a/b/C", "m/n/M300.class", "zz"}) keys.push_back(missing);
  std::vector<std::string> prefixes = {"", "a/", "a/b/", "a\\w/", "m/", "m/n/", "z/", "q/"};
  std::vector<std::string> sortedNames = names;
  std::sort(sortedNames.begin(), sortedNames.end());
  // The same members once as listed and once sorted, so the index is tried for both kinds of
  // directory.
  for (const std::vector<std::string>* order : {&names, &sortedNames}) {
    std::vector<ZipMember> members;
    for (size_t i = 0; i < order->size(); i++)
      members.push_back({(*order)[i], Bytes(5 + i % 40, static_cast<uint8_t>(i)), i % 3 == 0});
    fs::path path = root / "indexed.jar";
    // Removes the index left by the last round, so the first open reads the directory and has no
    // index.
    fs::remove(path.string() + ZIP_INDEX_SUFFIX);
    writeBytes(path, makeZip(members));
    ZipFile* scanned = zipOpen(path.c_str());
    ASSERT_NE(scanned, nullptr);
    EXPECT_EQ(scanned->index, nullptr);
    // Writes the index beside the archive; the next open of the same path uses it.
    ASSERT_TRUE(zipWriteIndex(scanned));
    ZipFile* indexed = zipOpen(path.c_str());
    ASSERT_NE(indexed, nullptr);
    EXPECT_NE(indexed->index, nullptr);
    EXPECT_EQ(indexed->sorted, order == &sortedNames);
    for (const std::string& key : keys) {
      ZipEntry* expected = zipFindEntry(scanned, key.c_str());
      ZipEntry* found = zipFindEntry(indexed, key.c_str());
      ASSERT_EQ(found != nullptr, expected != nullptr) << key;
      if (found == nullptr) continue;
      // Both ways of opening give the same position in the entry table for each key.
      EXPECT_EQ(found - indexed->entries, expected - scanned->entries) << key;
      uint8_t* owned = nullptr;
      const uint8_t* bytes = zipEntryBytes(indexed, found, &owned);
      ASSERT_NE(bytes, nullptr) << key;
      // Stored members are read in place, deflated ones into a buffer of their own.
      EXPECT_EQ(owned != nullptr, found->method == 8) << key;
      Bytes read(bytes, bytes + zipEntrySize(indexed, found));
      // `owned` is null for a stored member, and free on null does nothing.
      std::free(owned);
      Bytes want(zipEntrySize(scanned, expected));
      // The scanned archive reads by the plain directory path, as the reference for the indexed
      // read.
      ASSERT_TRUE(zipReadEntry(scanned, expected, want.data(), static_cast<uint32_t>(want.size())));
      EXPECT_EQ(read, want) << key;
    }
    for (const std::string& prefix : prefixes)
      EXPECT_EQ(zipHasPackage(indexed, prefix.c_str()), zipHasPackage(scanned, prefix.c_str())) << prefix;
    EXPECT_EQ(zipLongestName(indexed), zipLongestName(scanned));
    zipClose(indexed);
    zipClose(scanned);

    // Damaged tables behind a header that still matches: answers may be wrong, but every lookup ends.
    fs::path indexFile = path.string() + ZIP_INDEX_SUFFIX;
    std::ifstream in(indexFile, std::ios::binary);
    Bytes index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (uint8_t fill : {0x00, 0x7F, 0xFF}) {
      Bytes damaged = index;
      // The first 64 bytes are left whole, so the index still matches and is used; all after them
      // is one fill byte.
      std::fill(damaged.begin() + 64, damaged.end(), fill);
      writeBytes(indexFile, damaged);
      ZipFile* archive = zipOpen(path.c_str());
      ASSERT_NE(archive, nullptr);
      EXPECT_NE(archive->index, nullptr);
      testing::internal::CaptureStderr();
      // Only that each lookup, read and package check returns is tested; their answers are not.
      for (const std::string& key : keys)
        if (ZipEntry* entry = zipFindEntry(archive, key.c_str())) {
          uint8_t* owned = nullptr;
          zipEntryBytes(archive, entry, &owned);
          std::free(owned);
        }
      for (const std::string& prefix : prefixes) zipHasPackage(archive, prefix.c_str());
      testing::internal::GetCapturedStderr();
      zipClose(archive);
    }
    // Cut short, or left behind by a change of the archive: read the directory instead.
    writeBytes(indexFile, Bytes(index.begin(), index.end() - 4));
    ZipFile* cut = zipOpen(path.c_str());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->index, nullptr);
    zipClose(cut);
    // The whole index is put back, but the archive is then rewritten one member shorter, so its
    // length no longer matches the index.
    writeBytes(indexFile, index);
    members.pop_back();
    writeBytes(path, makeZip(members));
    ZipFile* changed = zipOpen(path.c_str());
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->index, nullptr);
    // The entry count comes from the directory of the changed archive.
    EXPECT_EQ(changed->entryCount, static_cast<int32_t>(members.size()));
    zipClose(changed);
  }
}

// A lookup that grows with the work is a table, not a walk: each kind of lookup counts the records
// it compares, at 1,000 and at 10,000 records.
struct LookupCost {
  // Names the kind of lookup in failure messages.
  const char* name;
  // Makes `n` records of the kind, finds each again, and gives what the counter counted meanwhile.
  std::function<int64_t(int32_t)> probes;
};

TEST_F(ClassPathTest, LookupsThatGrowWithTheWorkDoNotWalk) {
  // Each call interns the stem followed by the number, so a name made again comes back as the same
  // identifier.
  auto nameOf = [](const char* stem, int32_t i) { return enterName((stem + std::to_string(i)).c_str(), T_IDENTIFIER); };
  std::vector<LookupCost> cases = {
      {"packages",
       [&](int32_t n) {
         // A new parent for each size, so the 10,000 run does not find the 1,000 run's packages
         // already made.
         Package* parent = package(("many" + std::to_string(n)).c_str());
         int64_t before = packageProbeCount();
         for (int32_t i = 0; i < n; i++) getPackage(parent, nameOf("p", i));
         for (int32_t i = 0; i < n; i++) EXPECT_EQ(getPackage(parent, nameOf("p", i))->name, nameOf("p", i));
         return packageProbeCount() - before;
       }},
      {"source files by name and by path",
       [&](int32_t n) {
         // A directory of its own for each size, with n one-line sources written before any is
         // counted.
         fs::path directory = root / ("sources" + std::to_string(n));
         fs::create_directories(directory);
         std::vector<std::string> names;
         for (int32_t i = 0; i < n; i++) {
           names.push_back((directory / ("S" + std::to_string(i) + ".java")).string());
           std::ofstream(names.back()) << "class S" << i << " {}\n";
         }
         int64_t before = sourceProbeCount();
         // Each file is added by its full path and then found by the same path.
         for (const std::string& name : names) EXPECT_NE(addSourceFile(name.c_str()), nullptr);
         for (const std::string& name : names) EXPECT_NE(findSourceFile(name.c_str()), nullptr);
         return sourceProbeCount() - before;
       }},
      {"archive members",
       [&](int32_t n) {
         std::vector<ZipMember> members;
         // Every member is empty and lies in the one package p/q, with names that differ only in
         // their number.
         for (int32_t i = 0; i < n; i++) members.push_back({"p/q/M" + std::to_string(i) + ".class", Bytes{}});
         fs::path path = root / ("members" + std::to_string(n) + ".jar");
         writeBytes(path, makeZip(members));
         ZipFile* archive = zipOpen(path.c_str());
         EXPECT_NE(archive, nullptr);
         if (archive == nullptr) return int64_t{0};
         int64_t before = zipProbeCount();
         for (const ZipMember& m : members) EXPECT_NE(zipFindEntry(archive, m.name.c_str()), nullptr);
         // The missing name is counted too, so a failing search is measured as well as the finds.
         EXPECT_EQ(zipFindEntry(archive, "p/q/Missing.class"), nullptr);
         int64_t probes = zipProbeCount() - before;
         zipClose(archive);
         return probes;
       }},
      {"identifiers",
       [&](int32_t n) {
         // Names that differ only at their end, as generated fields and tables have them.
         int64_t before = nameProbeCount();
         // Each name is made the first time and found the second, and both passes are counted.
         for (int32_t i = 0; i < n; i++) nameOf("f", i);
         for (int32_t i = 0; i < n; i++) nameOf("f", i);
         return nameProbeCount() - before;
       }},
      {"single-type imports",
       [&](int32_t n) {
         auto* file = arenaNew<SourceFile>(&global.mainArena);
         Package* imported = package(("imported" + std::to_string(n)).c_str());
         int64_t before = importProbeCount();
         // The line given for each import is i + 1, so the find below shows it got that import and
         // no other.
         for (int32_t i = 0; i < n; i++) addImport(imported, nameOf("C", i), file, i + 1, 0);
         for (int32_t i = 0; i < n; i++) EXPECT_EQ(findSingleTypeImport(file, nameOf("C", i))->line, i + 1);
         return importProbeCount() - before;
       }},
      {"methods by name, as the declaration checks compare them",
       [&](int32_t n) {
         // A class whose n methods each override one of its superclass's n.
         Identifier* suffix = enterName(std::to_string(n).c_str(), T_IDENTIFIER);
         ClassDef* base = newClassDef(CLASS_KIND_CLASS, joinNames("Base", suffix, nullptr, -1));
         ClassDef* derived = newClassDef(CLASS_KIND_CLASS, joinNames("Derived", suffix, nullptr, -1));
         // Derived's superclass reference points straight at base, with no lookup.
         derived->superclass = newClassRef(nullptr, base->name, base, 0, derived, 0, 0);
         for (ClassDef* c : {base, derived}) {
           auto* file = arenaNew<SourceFile>(&global.mainArena);
           c->sourceFile = file;
           // Appends through `tail`, so the members stay in order m0 to mn-1.
           Member** tail = &c->members;
           for (int32_t i = 0; i < n; i++) {
             // Both classes get the same n void methods, so each method of derived overrides
             // base's method of the same name.
             Member* m = newMember(nameOf("m", i), i + 1, 0, 0, &voidType, 1, 0, 0, nullptr, nullptr);
             m->owner = c;
             *tail = m;
             tail = &m->next;
           }
         }
         int64_t before = memberIndexProbeCount();
         int32_t errors = global.errorCount;
         checkClassDef(derived);
         // The overrides are all allowed, so no error is reported and only the lookups are
         // counted.
         EXPECT_EQ(global.errorCount, errors);
         return memberIndexProbeCount() - before;
       }},
  };
  // A few probes per record at either size; a walk of a list would take thousands at 10,000.
  for (const LookupCost& c : cases) {
    // The bound of 4 * n grows with n, so the 10,000 run may cost ten times the 1,000 run, but not
    // a hundred times.
    for (int32_t n : {1000, 10000}) {
      int64_t probes = c.probes(n);
      EXPECT_GT(probes, 0) << c.name;
      EXPECT_LE(probes, 4 * n) << c.name << ": " << probes << " probes for " << n;
    }
  }
}

}  // namespace
