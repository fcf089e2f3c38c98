// Finding classes when they are first named: the class table, then class files along the class
// path (a directory's class file loses to a newer source of the class on the source path), then
// source files along the source path, parsed and checked on the spot. A name that is not found
// gets an error placeholder, so it is reported once.
#include "semantic/class_lookup.h"

#include <emmintrin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "semantic/class_names.h"
#include "semantic/class_reader.h"
#include "semantic/class_records.h"
#include "semantic/class_table.h"
#include "semantic/declaration_checks.h"
#include "semantic/element_names.h"
#include "semantic/imports.h"
#include "semantic/passes.h"
#include "semantic/type_records.h"
#include "semantic/zip_reader.h"
#include "support/arena.h"
#include "support/diagnostics.h"
#include "support/fatal_stops.h"
#include "support/file_io.h"
#include "support/global.h"
#include "support/hashing.h"
#include "support/identifiers.h"
#include "support/multibyte_strings.h"
#include "support/parser_context.h"
#include "support/path_cache.h"
#include "support/source_file.h"
#include "syntax/compilation_unit.h"
#include "syntax/declarators.h"
#include "syntax/method_bodies.h"
#include "syntax/parser_state.h"
#include "syntax/scanner.h"
#include "syntax/scopes.h"

namespace {

// A path being made, on the stack while it is short (nearly always), NUL-terminated throughout.
class PathText {
 public:
  PathText() { local_[0] = '\0'; }
  PathText(const PathText&) = delete;
  PathText& operator=(const PathText&) = delete;
  // Room for n more bytes at the end, counted in the length at once.
  char* extend(size_t n) {
    if (length_ + n >= capacity_) grow(length_ + n + 1);
    char* at = data_ + length_;
    length_ += n;
    data_[length_] = '\0';
    return at;
  }
  void append(const char* text, size_t n) { std::memcpy(extend(n), text, n); }
  void append(const char* text) { append(text, std::strlen(text)); }
  void append(char c) { *extend(1) = c; }
  void truncate(size_t n) {
    length_ = n;
    data_[n] = '\0';
  }
  const char* c_str() const { return data_; }
  size_t size() const { return length_; }
  char* arenaCopy() const {
    auto* copy = static_cast<char*>(arenaAllocUncleared(&global.mainArena, length_ + 1));
    std::memcpy(copy, data_, length_ + 1);
    return copy;
  }

 private:
  void grow(size_t need) {
    size_t capacity = need > 2 * capacity_ ? need : 2 * capacity_;
    auto grown = std::make_unique<char[]>(capacity);
    std::memcpy(grown.get(), data_, length_ + 1);
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = capacity;
  }

  char local_[256];
  char* data_ = local_;
  size_t length_ = 0;
  size_t capacity_ = sizeof local_;
  std::unique_ptr<char[]> heap_;
};

// Copies the name's characters as bytes; false when one of them is not plain: plain characters
// are those that every host codeset spells as the same bytes, which a name's conversion passes
// through as they stand.
bool copyPlainName(char* to, const Identifier* name) {
  const uint16_t* c = identifierChars(name);
  int32_t length = name->length;
  // Eight characters at a time: any bit above the low seven, and each backslash or tilde, is kept
  // in `unplain`; each character's low byte is stored (for a character above 0xff a byte that is
  // not read, the name being no plain one).
  const __m128i high = _mm_set1_epi16(static_cast<int16_t>(0xff80));
  const __m128i backslash = _mm_set1_epi16('\\');
  const __m128i tilde = _mm_set1_epi16('~');
  __m128i unplain = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 8 <= length; i += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
    unplain = _mm_or_si128(unplain, _mm_and_si128(v, high));
    unplain = _mm_or_si128(unplain, _mm_or_si128(_mm_cmpeq_epi16(v, backslash), _mm_cmpeq_epi16(v, tilde)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(v, v));
  }
  uint32_t bits = 0;
  uint32_t special = 0;
  for (; i < length; i++) {
    uint32_t character = c[i];
    bits |= character;
    special |= static_cast<uint32_t>(character == '\\') | static_cast<uint32_t>(character == '~');
    to[i] = static_cast<char>(character);
  }
  return bits < 0x80 && special == 0 && _mm_movemask_epi8(_mm_cmpeq_epi8(unplain, _mm_setzero_si128())) == 0xffff;
}

// A name in the host encoding, never empty for a non-empty name: a plain name is copied as it
// stands, any other converted.
void appendNative(PathText* text, const Identifier* name) {
  size_t start = text->size();
  if (copyPlainName(text->extend(name->length), name)) return;
  text->truncate(start);
  resetNameBuffer();
  appendIdentifier(name);
  text->append(nameBufferToNative(&global.tempArena));
}

// A long dotted name is probed at each of its components: each is converted once.
const char* nativeNameOf(Package* p) {
  if (p->nativeName == nullptr) {
    PathText native;
    appendNative(&native, p->name);
    p->nativeName = native.arenaCopy();
  }
  return p->nativeName;
}

void forgetEntryLists(Package* package);

// Appends the package's components, outermost first, each followed by the separator, and makes
// the directories that are not made yet; false after a directory that could not be made.
bool appendAndMakePackage(PathText* text, Package* package, char separator) {
  std::vector<Package*> outward;
  for (Package* p = package; !isUnnamedPackage(p); p = p->parent) outward.push_back(p);
  for (auto component = outward.rbegin(); component != outward.rend(); ++component) {
    Package* p = *component;
    text->append(nativeNameOf(p));
    if (p->outputDirectoryFailed) return false;
    if (!p->outputDirectoryMade) {
      if (!isDirectory(text->c_str())) {
        if (!makeDirectoryCached(text->c_str())) {
          errorInFile(global.current, 0, 0, "cant.make.dir", text->c_str());
          p->outputDirectoryFailed = 1;
          return false;
        }
        // The output directory may be on the paths: the package's entries are looked for again.
        forgetEntryLists(p);
      }
      p->outputDirectoryMade = 1;
    }
    text->append(separator);
  }
  return true;
}

// As appendAndMakePackage; the components are written from the innermost back when there is no
// directory to make.
bool appendPackage(PathText* text, Package* package, bool makeDirs, char separator) {
  size_t length = 0;
  bool made = true;
  for (Package* p = package; !isUnnamedPackage(p); p = p->parent) {
    length += std::strlen(nativeNameOf(p)) + 1;
    made &= p->outputDirectoryMade && !p->outputDirectoryFailed;
  }
  if (makeDirs && !made) return appendAndMakePackage(text, package, separator);
  char* end = text->extend(length) + length;
  for (Package* p = package; !isUnnamedPackage(p); p = p->parent) {
    *--end = separator;
    size_t n = std::strlen(p->nativeName);
    end -= n;
    std::memcpy(end, p->nativeName, n);
  }
  return true;
}

struct ClassPathEntry {
  const char* name;
  ZipFile* archive;
};

// Whether a reference's mention of the class should report anything.
bool reportsAt(int32_t line) {
  return line > 0;
}

// The classes are the same file's and package's, compared without regard to case.
bool sameIgnoringCase(const Identifier* a, const Identifier* b) {
  if (a == nullptr || b == nullptr || a->length != b->length) return false;
  const uint16_t* x = identifierChars(a);
  const uint16_t* y = identifierChars(b);
  for (int32_t i = 0; i < a->length; i++) {
    uint16_t p = x[i] >= 'A' && x[i] <= 'Z' ? x[i] + 32 : x[i];
    uint16_t q = y[i] >= 'A' && y[i] <= 'Z' ? y[i] + 32 : y[i];
    if (p != q) return false;
  }
  return true;
}

}  // namespace

// The entries of a search path that may hold a package's classes, in path order: an archive with
// members in the package's directory, a directory entry in which the package's directory exists.
// A package's directory lies in its outer package's, so a package's list is made from its outer
// package's: a class path of thousands of directories is probed once per package and entry that
// still holds it, and a lookup walks only the entries that hold the package. A list stays good
// while the path is the same, and until the compiler makes the package's directory in the output
// directory (which may be on the paths too).
struct PathEntryList {
  char** entries;  // the path it was made for; null when it is to be made again
  int32_t count;
  int32_t capacity;
  int32_t* indices;
  // For a directory entry, the node of the package's directory in it, whose listing answers which
  // files it has; null for an archive.
  PathNode** directories;
};

namespace {

// What a compile without a path has.
const PathEntryList noEntries{};

PathEntryList*& entryListOf(Package* package, bool sourcePath) {
  return sourcePath ? package->sourceEntries : package->classEntries;
}

bool isCurrent(const PathEntryList* list, char** entries) {
  return list != nullptr && list->entries == entries;
}

void forgetEntryLists(Package* package) {
  for (PathEntryList* list : {package->classEntries, package->sourceEntries})
    if (list != nullptr) list->entries = nullptr;
}

void keepEntry(PathEntryList* list, int32_t index, PathNode* directory) {
  if (list->count == list->capacity) {
    int32_t capacity = list->capacity > 0 ? list->capacity * 2 : 4;
    auto* grown = arenaNewArray<int32_t>(&global.mainArena, capacity);
    auto* grownDirectories = arenaNewArray<PathNode*>(&global.mainArena, capacity);
    if (list->count > 0) {
      std::memcpy(grown, list->indices, sizeof(int32_t) * list->count);
      std::memcpy(grownDirectories, list->directories, sizeof(PathNode*) * list->count);
    }
    list->indices = grown;
    list->directories = grownDirectories;
    list->capacity = capacity;
  }
  list->directories[list->count] = directory;
  list->indices[list->count++] = index;
}

const char* packageEntryPrefix(Package* package, int32_t* length);

// The package's directories as a member's path spells them, each followed by a slash: made once a
// package for a name of plain characters.
const char* packageDirectories(Package* package) {
  if (isUnnamedPackage(package)) return "";
  int32_t length = 0;
  const char* prefix = packageEntryPrefix(package, &length);
  return prefix != nullptr ? prefix : zipEntryPath(package, nullptr, "");
}

// The package's list from its outer package's (none for an unnamed package, whose entries are
// the path's own): the archives that have the package's directory, and of the outer package's
// directories those in which the package's directory exists, merged in path order.
void makeEntryList(PathEntryList* list, Package* package, const PathEntryList* outer, char** entries,
                   ZipFile** archives) {
  list->count = 0;
  bool unnamed = isUnnamedPackage(package);
  const char* prefix = nullptr;
  int32_t next = 0;
  for (int32_t i = 0; entries[i] != nullptr; i++) {
    if (archives[i] != nullptr) {
      // A directory name longer than every member is not made (a package of a long dotted name).
      if (!unnamed && package->nameLength > zipLongestName(archives[i])) continue;
      if (prefix == nullptr) prefix = packageDirectories(package);
      if (zipHasPackage(archives[i], prefix)) keepEntry(list, i, nullptr);
      continue;
    }
    if (entries[i][0] == '\0') continue;
    if (unnamed) {
      keepEntry(list, i, directoryNode(entries[i]));
      continue;
    }
    // Only a directory of the outer package's list can hold the package.
    while (next < outer->count && outer->indices[next] < i) next++;
    if (next == outer->count || outer->indices[next] != i) continue;
    // The entry and the package's directories in it (as entryFilePath spells them, its converted
    // components), without the final separator: the path a made directory is known by.
    if (prefix == nullptr) prefix = packageDirectories(package);
    bool separated = endsWithPathSeparator(entries[i]);
    PathText directory;
    directory.append(entries[i]);
    if (!separated) directory.append('/');
    directory.append(prefix);
    if (directory.size() > 0 && directory.c_str()[directory.size() - 1] == '/') directory.truncate(directory.size() - 1);
    const char* leaf = std::strrchr(directory.c_str(), '/');
    leaf = leaf != nullptr ? leaf + 1 : directory.c_str();
    int32_t leafLength = static_cast<int32_t>(directory.c_str() + directory.size() - leaf);
    // The outer directory's listing, read once, answers for all its packages.
    PathNode* outerDirectory = outer->directories[next];
    if (outerDirectory != nullptr && !directoryMayHold(outerDirectory, leaf, leafLength)) continue;
    // The outer package's directory is the path up to the leaf, unless it is the entry itself and
    // the entry's spelling ends otherwise than in a plain character.
    unsigned char entryEnd = static_cast<unsigned char>(entries[i][std::strlen(entries[i]) - 1]);
    bool walksThrough = !isUnnamedPackage(package->parent) || (!separated && entryEnd < 0x80);
    PathNode* node = outerDirectory != nullptr && walksThrough
                         ? directoryEntryNode(outerDirectory, leaf, leafLength, directory.c_str())
                         : directoryNode(directory.c_str());
    if (node != nullptr) keepEntry(list, i, node);
  }
}

// The entries of the class path (or the source path) that may hold the package. The lists of its
// outer packages are made first, from the outermost one that is not yet current inwards, with a
// stack of their own.
const PathEntryList* entriesHolding(Package* package, bool sourcePath) {
  char** entries = sourcePath ? global.sourcePathEntries : global.classPathEntries;
  ZipFile** archives = sourcePath ? global.sourcePathArchives : global.classPathArchives;
  if (entries == nullptr) return &noEntries;
  // The source path is the class path's own arrays unless "-sourcepath" was given.
  if (sourcePath && entries == global.classPathEntries) sourcePath = false;
  if (package == nullptr) package = &rootPackage;
  if (isCurrent(entryListOf(package, sourcePath), entries)) return entryListOf(package, sourcePath);
  std::vector<Package*> open;
  for (Package* p = package; !isCurrent(entryListOf(p, sourcePath), entries); p = p->parent) {
    open.push_back(p);
    if (isUnnamedPackage(p)) break;
  }
  for (auto p = open.rbegin(); p != open.rend(); ++p) {
    PathEntryList*& list = entryListOf(*p, sourcePath);
    if (list == nullptr) list = arenaNew<PathEntryList>(&global.mainArena);
    const PathEntryList* outer = isUnnamedPackage(*p) ? nullptr : entryListOf((*p)->parent, sourcePath);
    makeEntryList(list, *p, outer, entries, archives);
    list->entries = entries;
  }
  return entryListOf(package, sourcePath);
}

// A class's file name in its package's directory, the name and extension as they stand, for a
// name of plain characters: a directory's listing turns most probes away before the file's
// path in an entry is made. The name is spelt at the first directory asked (an archive needs
// none), once for the class file and the source both; any other name is left to the path's
// conversion, and so is never turned away here.
class FileLeaf {
 public:
  explicit FileLeaf(const Identifier* name) : name_(name) {}
  FileLeaf(const FileLeaf&) = delete;
  FileLeaf& operator=(const FileLeaf&) = delete;
  // False only where the directory's listing has no file of the name and extension.
  bool mayBeIn(PathNode* directory, const char* extension, int32_t extensionLength) {
    if (directory == nullptr) return true;
    if (spelling_ == UNSPELT) classify();
    if (spelling_ == STEM && !directoryMayHoldStem(directory, stemBit_)) return false;
    if (spelling_ == CONVERTED || extensionLength > MAX_EXTENSION) return true;
    if (!spelt_) spell();
    std::memcpy(text_ + name_->length, extension, extensionLength);
    return directoryMayHold(directory, text_, name_->length + extensionLength);
  }

 private:
  static constexpr int32_t MAX_EXTENSION = 8;
  // STEM: a plain name without a dot or separator, the stem of its file names, which the
  // directory's filter of stems answers for every extension.
  enum Spelling : uint8_t { UNSPELT, PLAIN, STEM, CONVERTED };
  // What a name was found to be, by name, for the lookups of the same name in other packages:
  // direct-mapped, and good while the class table's version is the one it was taken under (names
  // live as long as the table).
  struct Known {
    const Identifier* name;
    uint64_t version;
    uint64_t stemBit;
    Spelling spelling;
  };
  static constexpr uint32_t KNOWN_SLOTS = 256;
  static Known known_[KNOWN_SLOTS];

  void classify() {
    Known& slot = known_[(reinterpret_cast<uintptr_t>(name_) >> 4) & (KNOWN_SLOTS - 1)];
    uint64_t version = classIndexVersion();
    if (slot.name == name_ && slot.version == version) {
      spelling_ = slot.spelling;
      stemBit_ = slot.stemBit;
      return;
    }
    spell();
    slot = Known{name_, version, stemBit_, spelling_};
  }
  void spell() {
    spelt_ = true;
    int32_t length = name_->length;
    if (length + MAX_EXTENSION >= static_cast<int32_t>(sizeof text_) || !copyPlainName(text_, name_)) {
      spelling_ = CONVERTED;
      return;
    }
    spelling_ = STEM;
    for (int32_t i = 0; i < length; i++)
      if (text_[i] == '.' || isPathSeparator(text_[i])) spelling_ = PLAIN;
    stemBit_ = pathStemBit(text_, length);
  }
  const Identifier* name_;
  Spelling spelling_ = UNSPELT;
  bool spelt_ = false;
  uint64_t stemBit_ = 0;
  char text_[256];
};

FileLeaf::Known FileLeaf::known_[FileLeaf::KNOWN_SLOTS];

constexpr char CLASS_EXTENSION[] = ".class";
constexpr char SOURCE_EXTENSION[] = ".java";
constexpr int32_t CLASS_EXTENSION_LENGTH = sizeof CLASS_EXTENSION - 1;
constexpr int32_t SOURCE_EXTENSION_LENGTH = sizeof SOURCE_EXTENSION - 1;

// Whether the package's directory may hold the file that `member` (its path in the entry) names:
// the directory's listing answers for its last component.
bool directoryMayHold(PathNode* directory, const char* member) {
  const char* leaf = std::strrchr(member, '/');
  leaf = leaf != nullptr ? leaf + 1 : member;
  return directoryMayHold(directory, leaf, static_cast<int32_t>(std::strlen(leaf)));
}

// A file of the package's directory in a directory entry: the entry, a separator unless it ends in
// one, and the file's path relative to the entry.
const char* pathInEntry(std::string* text, const char* entry, const char* relative) {
  text->assign(entry);
  if (!text->empty() && !endsWithPathSeparator(entry)) *text += '/';
  *text += relative;
  return text->c_str();
}

// `member` is the class file's path inside an entry, made once for every entry looked in; a path
// is kept only for a class file that is read.
ClassDef* findClassFileInEntry(const char* entryName, ZipFile* archive, PathNode* directory, Package* package,
                               Identifier* name, const char* member, int32_t line, int32_t column) {
  const char* path = nullptr;
  if (archive != nullptr) {
    if (zipFindEntry(archive, member) == nullptr) return nullptr;
    path = member;
  } else {
    if (entryName == nullptr || entryName[0] == '\0') return nullptr;
    if (directory != nullptr && !directoryMayHold(directory, member)) return nullptr;
    std::string text;
    int64_t classTime = 0;
    // Only a regular file is read: a directory, FIFO or device of the name is passed over.
    if (!isRegularFileCached(pathInEntry(&text, entryName, member), &classTime)) return nullptr;
    // A newer source of the class on the source path wins over this class file.
    const PathEntryList* sources = entriesHolding(package, true);
    const char* sourceMember = sources->count > 0 ? zipEntryPath(package, name, ".java") : nullptr;
    std::string sourceText;
    for (int32_t k = 0; k < sources->count; k++) {
      int32_t i = sources->indices[k];
      if (global.sourcePathArchives[i] != nullptr) continue;
      if (sources->directories[k] != nullptr && !directoryMayHold(sources->directories[k], sourceMember)) continue;
      const char* source = pathInEntry(&sourceText, global.sourcePathEntries[i], sourceMember);
      if (!isRegularFileCached(source, nullptr)) continue;
      int64_t sourceTime = 0;
      if (isPathExistingCached(source, &sourceTime) && classTime < sourceTime) return nullptr;
      break;
    }
    path = mainArenaCopy(text.c_str());
    member = nullptr;
  }
  ClassDef* cls = newClassDef(CLASS_KIND_CLASS, name);
  cls->classFilePath = const_cast<char*>(path);
  addClassToPackage(package, cls);
  loadClassFile(cls, archive, member, line, column);
  if (cls->package == nullptr) cls->package = package;
  if (cls->kind == CLASS_KIND_ERROR) {
    cls->state |= CLASS_UNREADABLE;
    return cls;
  }
  if (cls->binaryName == name && cls->package == package) return cls;
  if (cls->package == package && sameIgnoringCase(cls->binaryName, name)) {
    // On a file system that ignores case, Foo.class answers for foo: look on.
    removeClassFromPackage(package, cls);
    if (archive == nullptr) forgetPathExists(path);
    return nullptr;
  }
  char* read = makeDottedName(cls->package, cls->binaryName);
  errorAt(line, column, "wrong.class.name", path, makeDottedName(package, name), read);
  cls->kind = CLASS_KIND_ERROR;
  cls->state |= CLASS_UNREADABLE;
  return cls;
}

// A member name has at least a byte per character: a name longer than every member is not made.
bool archiveMayHold(ZipFile* archive, Package* package, Identifier* name) {
  int64_t length = (package != nullptr ? package->nameLength : 0) + (name != nullptr ? name->length : 0);
  return length <= zipLongestName(archive);
}

ClassDef* lookupAlongClassPath(Package* package, Identifier* name, int32_t line, int32_t column, FileLeaf* leaf) {
  const PathEntryList* holding = entriesHolding(package, false);
  const char* member = nullptr;  // made at the first entry that may hold the class
  for (int32_t k = 0; k < holding->count; k++) {
    int32_t i = holding->indices[k];
    ZipFile* archive = global.classPathArchives[i];
    if (archive != nullptr && !archiveMayHold(archive, package, name)) continue;
    if (archive == nullptr && !leaf->mayBeIn(holding->directories[k], CLASS_EXTENSION, CLASS_EXTENSION_LENGTH))
      continue;
    if (member == nullptr) member = zipEntryPath(package, name, CLASS_EXTENSION);
    ClassDef* cls = findClassFileInEntry(global.classPathEntries[i], archive, holding->directories[k], package, name,
                                         member, line, column);
    if (cls != nullptr) return cls;
  }
  return nullptr;
}

// A file parsed on demand: parsed and checked with the state of the interrupted work put aside.
void parseOnDemand(SourceFile* file) {
  ClassReadSession reads;
  NestedParseScope nested;
  parseCompilationUnit(file);
  SourceFile* current = global.current;
  global.current = file;
  for (ImportRecord* import = file->imports; import != nullptr; import = import->next) resolveImport(import);
  global.current = current;
  checkClassesOfFile(file);
}

void mergeFlags(ClassRef* ref, ClassDef* cls) {
  ref->flags |= cls->flags;
  cls->flags = ref->flags;
}

}  // namespace

char* makePath(const char* directory, const char* sourceFileName, Package* package, Identifier* name,
               const PathForm& form) {
  char separator = form.separator;
  PathText text;
  bool usePackage = true;
  if (form.withDirectory && separator != '.') {
    if (directory != nullptr) {
      text.append(directory);
      if (text.size() > 0 && !endsWithPathSeparator(directory)) text.append(separator);
    } else {
      // Without an output directory a class file goes beside its source.
      const char* last = sourceFileName != nullptr ? lastPathSeparator(sourceFileName) : nullptr;
      if (last != nullptr) text.append(sourceFileName, last - sourceFileName + 1);
      usePackage = false;
    }
  }
  if (usePackage) {
    size_t prefix = text.size();
    if (!appendPackage(&text, package, form.makeDirs, separator)) return nullptr;
    if (separator == '.' && name == nullptr && text.size() > prefix) text.truncate(text.size() - 1);
  }
  if (name != nullptr) {
    appendNative(&text, name);
    if (separator != '.' && form.extension != nullptr) text.append(form.extension);
  }
  return text.arenaCopy();
}

namespace {

// The package's directories of a member's path, each followed by a slash, made once a package:
// null for a name of other than plain characters, which takes makePath's conversion.
const char* packageEntryPrefix(Package* package, int32_t* length) {
  if (package->entryPrefix == nullptr && package->entryPrefixLength == 0) {
    int32_t total = 0;
    for (const Package* p = package; !isUnnamedPackage(p); p = p->parent) total += p->name->length + 1;
    auto* prefix = static_cast<char*>(arenaAllocUncleared(&global.mainArena, total + 1));
    char* end = prefix + total;
    *end = '\0';
    bool plain = true;
    for (const Package* p = package; plain && !isUnnamedPackage(p); p = p->parent) {
      *--end = '/';
      end -= p->name->length;
      plain = copyPlainName(end, p->name);
    }
    package->entryPrefix = prefix;
    package->entryPrefixLength = plain ? total : -1;
  }
  *length = package->entryPrefixLength;
  return package->entryPrefixLength >= 0 ? package->entryPrefix : nullptr;
}

}  // namespace

// A member's path is made for every class looked for in an archive: its package's directories are
// made once (packageEntryPrefix), and a name of plain characters is copied after them and checked
// as it is copied; any other takes makePath's conversion.
char* zipEntryPath(Package* package, Identifier* name, const char* extension) {
  size_t extensionLength = name != nullptr && extension != nullptr ? std::strlen(extension) : 0;
  int32_t prefixLength = 0;
  const char* prefix = isUnnamedPackage(package) ? "" : packageEntryPrefix(package, &prefixLength);
  if (prefix == nullptr) return makePath(nullptr, nullptr, package, name, {.extension = extension});
  size_t nameLength = name != nullptr ? name->length : 0;
  size_t length = prefixLength + nameLength + extensionLength;
  auto* path = static_cast<char*>(arenaAllocUncleared(&global.mainArena, length + 1));
  std::memcpy(path, prefix, prefixLength);
  if (name != nullptr && !copyPlainName(path + prefixLength, name))
    return makePath(nullptr, nullptr, package, name, {.extension = extension});
  if (extensionLength != 0) std::memcpy(path + prefixLength + nameLength, extension, extensionLength);
  path[length] = '\0';
  return path;
}

char* entryFilePath(const char* directory, Package* package, Identifier* name, const char* extension) {
  return makePath(directory, nullptr, package, name, {.withDirectory = true, .extension = extension});
}

char* classFilePath(ClassDef* cls, bool makeDirs) {
  computeBinaryName(cls);
  const char* source = cls->sourceFile != nullptr ? cls->sourceFile->name : nullptr;
  return makePath(global.outputDirectory, source, cls->package, cls->binaryName,
                  {.withDirectory = true, .makeDirs = makeDirs, .extension = ".class"});
}

char* makeDottedName(Package* package, Identifier* name) {
  return makePath(nullptr, nullptr, package, name, {.separator = '.'});
}

// A package exists where classes of it can come from: the class path, the sources of the
// compile, and the directories of the source path (sources are never taken from archives).
bool packageExists(Package* package) {
  if (package->inSources) return true;
  if (entriesHolding(package, false)->count > 0) return true;
  if (global.sourcePathEntries == global.classPathEntries) return false;
  // Sources are never taken from archives.
  const PathEntryList* sources = entriesHolding(package, true);
  for (int32_t k = 0; k < sources->count; k++)
    if (global.sourcePathArchives[sources->indices[k]] == nullptr) return true;
  return false;
}

ClassDef* findClassFile(Package* package, Identifier* name, int32_t line, int32_t column) {
  FileLeaf leaf(name);
  return lookupAlongClassPath(package, name, line, column, &leaf);
}

namespace {

SourceFile* findSourceOnPath(Package* package, Identifier* name, FileLeaf* leaf) {
  const PathEntryList* holding = entriesHolding(package, true);
  const char* member = nullptr;  // made at the first entry that may hold the source
  std::string text;
  for (int32_t k = 0; k < holding->count; k++) {
    int32_t i = holding->indices[k];
    const char* entry = global.sourcePathEntries[i];
    if (global.sourcePathArchives[i] != nullptr || entry[0] == '\0') continue;
    if (!leaf->mayBeIn(holding->directories[k], SOURCE_EXTENSION, SOURCE_EXTENSION_LENGTH)) continue;
    if (member == nullptr) member = zipEntryPath(package, name, SOURCE_EXTENSION);
    if (holding->directories[k] != nullptr && !directoryMayHold(holding->directories[k], member)) continue;
    if (!isRegularFileCached(pathInEntry(&text, entry, member), nullptr)) continue;
    char* path = mainArenaCopy(text.c_str());
    if (findSourceFile(path) != nullptr) return nullptr;
    return addSourceFile(path);
  }
  return nullptr;
}

}  // namespace

SourceFile* findAndParseSourceOnPath(Package* package, Identifier* name, int32_t, int32_t) {
  FileLeaf leaf(name);
  return findSourceOnPath(package, name, &leaf);
}

void loadClassFile(ClassDef* cls, ZipFile* archive, const char* entry, int32_t line, int32_t column) {
  // Messages name an archive's member with its archive: a.jar(p/C.class).
  std::string shown;
  const char* path = cls->classFilePath;
  if (archive != nullptr) {
    size_t archiveLength = std::strlen(archive->name);
    size_t entryLength = entry != nullptr ? std::strlen(entry) : 0;
    shown.resize(archiveLength + entryLength + 2);
    std::memcpy(&shown[0], archive->name, archiveLength);
    shown[archiveLength] = '(';
    if (entryLength > 0) std::memcpy(&shown[archiveLength + 1], entry, entryLength);
    shown[archiveLength + entryLength + 1] = ')';
    path = shown.c_str();
  }
  // A stored member is read where it lies in the archive's mapping; anything else into a buffer of
  // its own.
  const uint8_t* bytes = nullptr;
  uint8_t* buffer = nullptr;
  int64_t size = 0;
  if (archive != nullptr) {
    ZipEntry* member = zipFindEntry(archive, entry);
    uint64_t memberSize = zipEntrySize(archive, member);
    if (member != nullptr && memberSize <= MAX_CLASS_FILE_SIZE) {
      size = static_cast<int64_t>(memberSize);
      bytes = zipEntryBytes(archive, member, &buffer);
    }
  } else if (FileHandle* file = openFile(path, "rb")) {
    size = file->length;
    if (size >= 1 && size <= MAX_CLASS_FILE_SIZE) {
      buffer = static_cast<uint8_t*>(heapAllocate(size));
      if (buffer == nullptr) outOfMemory();
      if (readFile(buffer, 1, size, file) == size) {
        bytes = buffer;
      } else {
        std::free(buffer);
        buffer = nullptr;
      }
    }
    closeFile(file);
  }
  if (bytes == nullptr) {
    errorAt(line, column, "cant.read.classfile", path);
    cls->kind = CLASS_KIND_ERROR;
    return;
  }
  // A stop raised while the class is read (the error limit) must not leak the bytes.
  std::unique_ptr<uint8_t, decltype(&std::free)> owned(buffer, &std::free);
  Arena* saved = global.currentArena;
  global.currentArena = &global.mainArena;
  loadClassFromBuffer(path, cls, bytes, static_cast<int32_t>(size), line, column, buffer == nullptr);
  global.currentArena = saved;
  owned.reset();
  if (global.verbose) {
    if (archive != nullptr)
      messageAt(nullptr, 0, 0, "verbose.loaded.zip.class", archive->name, entry);
    else
      messageAt(nullptr, 0, 0, "verbose.loaded.class", path);
  }
}

ClassDef* newErrorClass(Identifier* name) {
  return newClassDef(CLASS_KIND_ERROR, name);
}

ClassDef* lookupClass(Package* package, Identifier* name, int32_t line, int32_t column) {
  if (name == nullptr) return nullptr;
  if (package == nullptr) package = &rootPackage;
  ClassDef* cls = findClassInPackage(package, name, 0, 0);
  uint64_t version = classIndexVersion();
  uint32_t classes = classIndexCount();
  FileLeaf leaf(name);
  if (cls == nullptr) cls = lookupAlongClassPath(package, name, line, column, &leaf);
  if (cls == nullptr) {
    if (SourceFile* file = findSourceOnPath(package, name, &leaf)) {
      parseOnDemand(file);
      if (file->package == package) cls = findClassInPackage(package, name, 0, 0);
      if (cls == nullptr)
        errorAt(line, column, "class.not.in.source", file->name, identToString(name), packageToString(package));
    }
  }
  if (cls == nullptr) {
    ClassDef* placeholder = newErrorClass(name);
    placeholder->package = package;
    // Nothing found on the way and nothing added: the package still has no class of the name.
    if (classIndexVersion() == version && classIndexCount() == classes)
      addAbsentClassToPackage(package, placeholder);
    else
      addClassToPackage(package, placeholder);
    return nullptr;
  }
  if (cls->kind == CLASS_KIND_ERROR) return (cls->state & CLASS_UNREADABLE) ? cls : nullptr;
  // Source names a member class Outer.Inner; its binary name Outer$Inner is reported but found.
  if (line > 0 && cls->name != cls->binaryName && !readingClassFile())
    errorAt(line, column, "using.dollar.class", classToString(cls));
  noteDeprecatedClassUse(cls, line, column);
  return cls;
}

ClassDef* loadClass(Package* package, Identifier* name, int32_t line, int32_t column) {
  return usable(lookupClass(package, name, line, column));
}

namespace {

void findClassOfRef(SourceFile* file, ClassDef* fromClass, ClassRef* ref);

// The classes that simple names of a file came to through its package, its on-demand imports of
// packages and java.lang, by file and name. Each lookup on the way left the class or a placeholder
// under the name in the class table, so the answer holds while no class has left the table (a
// placeholder gives way to a class declared later): open addressing by linear probing, at most
// half full, in the main arena. A table of an older version of the class table is dropped unread,
// its memory perhaps gone with a compile before.
struct FileNameEntry {
  const SourceFile* file;
  const Identifier* name;
  ClassDef* found;
};

struct FileNameTable {
  uint64_t version = 0;
  FileNameEntry* slots = nullptr;
  uint32_t mask = 0;
  uint32_t used = 0;
};

FileNameTable fileNames;

uint32_t fileNameSlot(const SourceFile* file, const Identifier* name, uint32_t mask) {
  return static_cast<uint32_t>(hashPointers(file, name)) & mask;
}

ClassDef* recallFileName(const SourceFile* file, const Identifier* name) {
  if (fileNames.version != classIndexVersion() || fileNames.slots == nullptr) return nullptr;
  for (uint32_t i = fileNameSlot(file, name, fileNames.mask); fileNames.slots[i].file != nullptr;
       i = (i + 1) & fileNames.mask)
    if (fileNames.slots[i].file == file && fileNames.slots[i].name == name) return fileNames.slots[i].found;
  return nullptr;
}

void enterFileName(FileNameEntry* slots, uint32_t mask, const FileNameEntry& entry) {
  uint32_t i = fileNameSlot(entry.file, entry.name, mask);
  while (slots[i].file != nullptr) i = (i + 1) & mask;
  slots[i] = entry;
}

void rememberFileName(const SourceFile* file, const Identifier* name, ClassDef* found) {
  if (fileNames.version != classIndexVersion()) fileNames = FileNameTable{classIndexVersion()};
  if (fileNames.slots == nullptr || 2 * (fileNames.used + 1) > fileNames.mask + 1) {
    uint32_t size = fileNames.slots == nullptr ? 256 : 2 * (fileNames.mask + 1);
    auto* slots = arenaNewArray<FileNameEntry>(&global.mainArena, size);
    for (uint32_t i = 0; fileNames.slots != nullptr && i <= fileNames.mask; i++)
      if (fileNames.slots[i].file != nullptr) enterFileName(slots, size - 1, fileNames.slots[i]);
    fileNames.slots = slots;
    fileNames.mask = size - 1;
  }
  enterFileName(fileNames.slots, fileNames.mask, {file, name, found});
  fileNames.used++;
}

// A class that a lookup of the name gave without a word, and that a class of any package may use
// wherever it is named: only such an answer is the same at a later mention of the name.
bool isQuietAnswer(const ClassDef* cls, const Identifier* name) {
  return cls == nullptr || (cls->kind != CLASS_KIND_ERROR && (cls->flags & CF_DEPRECATED) == 0 && cls->name == name &&
                            cls->binaryName == name);
}

}  // namespace

// Resolves a mention of a class from fromClass's body (its source file standing for `file`), once.
// A qualified name is looked up as findClassInScope says (the package's class, else a member class
// of a class the qualifier names), its access checked; none found is "undef.class". A simple name
// is looked for in this order, the first that has it winning:
//  1. fromClass itself;
//  2. a local class in scope or a member class of fromClass and its supertypes, else an enclosing
//     class of the name or one of its local or member classes (findInnerClassUnique), access checked;
//  3. a single-type import of the name (resolved on first need; a failed one's placeholder stands,
//     so its uses stay silent);
//  4. a class of the file's own package;
//  5. the on-demand imports: the member classes an imported class declares, else the imported
//     package's classes; two different classes found so that fromClass may use are "ambig.class";
//  6. java.lang, where a different class of the name beside one from step 5 is "ambig.class".
// Nothing found is "undef.class". Reports are given only for a mention with a line; a reported
// failure leaves an error class as the resolution, so that the name is reported once. The
// resolution is set before the access check, which for a protected member class walks the
// superclasses of `fromClass`, and so perhaps this very reference.
void resolveClassRef(SourceFile* file, ClassDef* fromClass, ClassRef* ref) {
  if (ref == nullptr) return;
  if (ref->resolved != nullptr) {
    computeBinaryName(ref->resolved);
    return;
  }
  // A class's references are resolved, checked and reported in its own file, whichever file is
  // being worked on when one is first needed (a supertype met through a subclass elsewhere).
  struct CurrentFile {
    SourceFile* saved = global.current;
    explicit CurrentFile(SourceFile* file) {
      if (file != nullptr) global.current = file;
    }
    ~CurrentFile() { global.current = saved; }
    CurrentFile(const CurrentFile&) = delete;
    CurrentFile& operator=(const CurrentFile&) = delete;
  } current(fromClass != nullptr ? fromClass->sourceFile : nullptr);
  findClassOfRef(file, fromClass, ref);
  // In a body the lookups noted a deprecated class already; a declaration's mention is noted here.
  ClassDef* cls = usable(ref->resolved);
  if (cls != nullptr && (cls->flags & CF_DEPRECATED) && global.ctx.enclosing == nullptr && reportsAt(ref->line) &&
      global.current != nullptr && !readingClassFile() && usedFromAnotherClass(fromClass, cls))
    warnDeprecated(cls, nullptr, nullptr, nullptr, ref->line, ref->column);
}

namespace {

void findClassOfRef(SourceFile* file, ClassDef* fromClass, ClassRef* ref) {
  if (fromClass != nullptr) file = fromClass->sourceFile;
  int32_t line = ref->line;
  int32_t column = ref->column;
  bool report = reportsAt(line);
  Identifier* name = ref->name;
  if (ref->package != nullptr) {
    ClassDef* cls = findClassInScope(ref->package, name, fromClass, line, column);
    if (cls != nullptr) ref->resolved = cls;
    if (usable(cls) != nullptr) {
      mergeFlags(ref, cls);
      checkClassAccess(fromClass, cls, line, column);
    }
    if (cls == nullptr && report) {
      errorAt(line, column, "undef.class", classRefToString(ref));
      ref->resolved = newErrorClass(name);
    }
    return;
  }
  if (fromClass != nullptr && fromClass->name == name) {
    ref->resolved = fromClass;
    return;
  }
  // A top-level class finds a name that no local or member class has in none of its own.
  if (fromClass != nullptr && name != nullptr &&
      (fromClass->outer != nullptr || (name->marks & IDENTIFIER_NAMES_MEMBER_CLASS) != 0)) {
    if (ClassDef* inner = findInnerClassUnique(fromClass, name, line, column, fromClass)) {
      mergeFlags(ref, inner);
      ref->resolved = inner;
      checkClassAccess(fromClass, inner, line, column);
      return;
    }
  }
  ClassDef* found = nullptr;
  // An on-demand import imports only the classes the file may use: one it may not use is no rival
  // of another, and is the answer (its access reported) only when there is none.
  ClassDef* unusable = nullptr;
  // Steps 4 to 6 answered alike at an earlier mention, and nothing said on the way.
  bool quiet = false;
  if (file != nullptr) {
    ImportRecord* single = findSingleTypeImport(file, name);
    quiet = single == nullptr;
    ClassDef* known = quiet ? recallFileName(file, name) : nullptr;
    if (known != nullptr && isQuietAnswer(known, name)) {
      ref->resolved = known;
      checkClassAccess(fromClass, known, line, column);
      return;
    }
    // The newest import of the name first; the older ones of it are asked only when it failed.
    for (ImportRecord* import = single; import != nullptr; import = import->next) {
      if (import->className != name) continue;
      if ((import->flags & IMPORT_RESOLVED) == 0) {
        SourceFile* importing = global.current;
        global.current = import->file;
        resolveImport(import);
        global.current = importing;
      }
      // A failed import was reported there; its placeholder keeps later uses silent.
      if (import->resolved != nullptr) {
        ref->resolved = import->resolved;
        return;
      }
    }
    found = lookupClass(file->package, name, line, column);
    if (found != nullptr) {
      // Always accessible, but one declared in a file named otherwise is warned about.
      ref->resolved = found;
      if (usable(found) != nullptr) checkClassAccess(fromClass, found, line, column);
      if (quiet && isQuietAnswer(found, name)) rememberFileName(file, name, found);
      return;
    }
    for (ImportRecord* import = file->imports; import != nullptr; import = import->next) {
      if (import->className != nullptr) continue;
      // An import of a class's members, or one not yet resolved (it may turn out to be one).
      if ((import->flags & IMPORT_RESOLVED) == 0 || import->resolved != nullptr) quiet = false;
      // Access is checked once, for the class chosen. A class's import on demand imports the
      // member classes it declares, not those it inherits.
      ClassDef* candidate = nullptr;
      if (usable(import->resolved) == nullptr) {
        candidate = lookupClass(import->package, name, line, column);
      } else if ((candidate = findDeclaredMemberClass(import->resolved, name)) != nullptr) {
        noteDeprecatedClassUse(candidate, line, column);
      }
      if (candidate == nullptr || candidate == found) continue;
      // A public class of a package is one that every class may use.
      if (!isQuietAnswer(candidate, name) || candidate->outer != nullptr ||
          (candidate->flags & (CF_PUBLIC | CF_PRIVATE | CF_PROTECTED)) != CF_PUBLIC)
        quiet = false;
      if (usable(candidate) != nullptr && !isClassAccessible(fromClass, candidate)) {
        if (unusable == nullptr) unusable = candidate;
        continue;
      }
      if (found != nullptr) {
        if (report) errorAt(line, column, "ambig.class", classRefToString(ref));
        ref->resolved = newErrorClass(name);
        return;
      }
      found = candidate;
    }
  }
  if (javaLangPackage != nullptr) {
    ClassDef* lang = lookupClass(javaLangPackage, name, line, column);
    if (!isQuietAnswer(lang, name)) quiet = false;
    if (lang != nullptr && found != nullptr && lang != found) {
      if (report) errorAt(line, column, "ambig.class", classRefToString(ref));
      ref->resolved = newErrorClass(name);
      return;
    }
    if (found == nullptr) found = lang;
  }
  if (found == nullptr) found = unusable;
  if (found != nullptr) {
    ref->resolved = found;
    if (usable(found) != nullptr) checkClassAccess(fromClass, found, line, column);
    if (quiet && unusable == nullptr) rememberFileName(file, name, found);
    return;
  }
  if (report) {
    errorAt(line, column, "undef.class", classRefToString(ref));
    ref->resolved = newErrorClass(name);
  }
}

}  // namespace

namespace {

// Resolved, its binary name made: resolving it again would change nothing.
bool isSettled(const ClassRef* ref) {
  return ref->resolved != nullptr && ref->resolved->binaryName != nullptr;
}

}  // namespace

void resolveRef(ClassRef* ref) {
  if (ref == nullptr || isSettled(ref)) return;
  if (ref->context == nullptr) {
    ref->context = global.ctx.enclosing;
    resolveClassRef(global.current, ref->context, ref);
  } else {
    resolveClassRef(nullptr, ref->context, ref);
  }
}

void resolveOrError(ClassRef* ref, int32_t line, int32_t column) {
  if (ref->resolved != nullptr) {
    computeBinaryName(ref->resolved);
    return;
  }
  ClassDef* cls = lookupClass(ref->package, ref->name, ref->line, ref->column);
  if (cls != nullptr) {
    ref->resolved = cls;
    return;
  }
  errorAt(ref->line != 0 ? ref->line : line, ref->line != 0 ? ref->column : column, "undef.class",
          classRefToString(ref));
  ref->resolved = newErrorClass(ref->name);
}

// Each package of the qualifier may itself be a class: p.q.C is the class C of package p.q, or the
// member class C of a class q of package p, and so on outwards. The levels are worked through from
// the first one that is settled back in to the name, with a stack of their own, not a recursion per
// package.
ClassDef* findClassInScope(Package* package, Identifier* name, ClassDef* fromClass, int32_t line, int32_t column) {
  struct Level {
    Package* package;
    Identifier* name;
  };
  std::vector<Level> open;
  ClassDef* found;
  for (;; name = package->name, package = package->parent) {
    // A probe, not a use: a name that is no class here is reported by the caller.
    if (isUnnamedPackage(package)) {
      found = resolveClassByName(name, fromClass, 0, 0);
      break;
    }
    if ((found = usable(findClassInPackage(package, name, line, column))) != nullptr) break;
    open.push_back({package, name});
  }
  for (auto level = open.rbegin(); level != open.rend(); ++level) {
    ClassDef* outer = found;
    ClassDef* inner = usable(outer) != nullptr ? findInnerClassUnique(outer, level->name, line, column, fromClass) : nullptr;
    ClassDef* member = lookupClass(level->package, level->name, line, column);
    if (inner == nullptr) {
      // A class whose file cannot be used stands, silently, for the members looked for in it.
      found = member == nullptr && outer != nullptr && outer->kind == CLASS_KIND_ERROR ? outer : member;
      continue;
    }
    // The qualifier is used as a class; the class found is checked by the caller, once.
    checkClassAccess(fromClass, outer, line, column);
    if (member != nullptr && inner != member) errorAt(line, column, "class.dups.package", classToString(inner->outer));
    found = inner;
  }
  return found;
}

ClassDef* declareClass(ClassRef* ref) {
  initStringType();
  return enterClassStub(ref);
}

ClassDef* enterClassStub(ClassRef* ref) {
  Package* package = ref->package != nullptr ? ref->package : &rootPackage;
  ClassDef* cls = findClassInPackage(package, ref->name, 0, 0);
  if (cls == nullptr) {
    cls = newClassDef(CLASS_KIND_CLASS, ref->name);
    addClassAtPackageHead(package, cls);
  }
  ref->resolved = cls;
  return cls;
}

bool resolveTypeNow(Type* type) {
  while (type != nullptr && type->kind == TK_ARRAY) type = type->element;
  if (type == nullptr) return false;
  if (type->kind != TK_CLASS) return true;
  ClassRef* ref = type->classRef;
  if (ref == nullptr) return false;
  if (!isSettled(ref)) resolveRef(ref);
  return ref->resolved != nullptr;
}

bool namesMissingClass(Type* type) {
  while (type != nullptr && type->kind == TK_ARRAY) type = type->element;
  if (type == nullptr || type->kind != TK_CLASS) return false;
  if (!isResolvedType(type)) return true;
  return type->classRef->resolved->kind == CLASS_KIND_ERROR;
}

void resolveMemberTypes(ClassDef* cls, Member* m) {
  m->owner = cls;
  isResolvedType(m->type);
  if (m->kind == MK_VARIABLE) {
    if (cls->kind == CLASS_KIND_INTERFACE) m->modifiers |= M_PUBLIC | M_STATIC | M_FINAL;
    return;
  }
  if (m->kind != MK_METHOD && m->kind != MK_CONSTRUCTOR) return;
  for (ThrowsEntry* t = m->throwsList; t != nullptr; t = t->next) resolveRef(t->classRef);
  for (Parameter* p = m->parameters; p != nullptr; p = p->next) isResolvedType(p->type);
  if (cls->kind == CLASS_KIND_INTERFACE) {
    m->modifiers |= M_PUBLIC | M_ABSTRACT;
  } else if ((m->modifiers & (M_STRICTFP | M_WIDEFP)) == 0) {
    if (cls->flags & CF_STRICTFP) m->modifiers |= M_STRICTFP;
    if (cls->flags & CF_WIDEFP) m->modifiers |= M_WIDEFP;
  }
}

void declareMember(ClassDef* cls, Member* member) {
  resolveMemberTypes(cls, member);
  if ((member->modifiers & M_STATIC) == 0 && member->kind == MK_VARIABLE)
    member->slot = allocLocalSlots(member->type != nullptr ? slotsForKind(member->type->kind) : 1);
}

// Only a field of primitive type or String with an initializer can be a constant: its initializer
// is parsed and attributed at its position, which decides its constant state and value.
void evaluateFieldConstant(Member* field) {
  Type* type = field->type;
  bool candidate = type != nullptr && (isPrimitiveType(type) || (stringClass() != nullptr && isClassType(type, stringClass())));
  if (!candidate || field->bodyOffset == 0)
    field->constantState = FIELD_CONSTANT_NONE;
  else
    parseFieldInitializerFresh(field);
}

void checkClassesOfFile(SourceFile* file) {
  Package* package = file->package;
  for (ClassDef* cls = package->firstClass; cls != nullptr; cls = cls->next)
    if (cls->sourceFile == file && cls->outer == nullptr) forClassAndInner(cls, nameAndResolveSupertypes);
  for (ClassDef* cls = package->firstClass; cls != nullptr; cls = cls->next)
    if (cls->sourceFile == file && cls->outer == nullptr) forClassAndInner(cls, evaluateClassFieldConstants);
  for (ClassDef* cls = package->firstClass; cls != nullptr; cls = cls->next)
    if (cls->sourceFile == file && cls->outer == nullptr) forClassAndInner(cls, checkClass);
}
