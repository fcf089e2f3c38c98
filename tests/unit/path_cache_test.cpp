// The path-status cache: answers as the file system does (a FIFO or a device is no regular file),
// and asks the host at most once while its answer is complete.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "support/arena.h"
#include "support/path_cache.h"
#include "test_support.h"

namespace {

class PathCacheTest : public CompilerTest {
 protected:
  void SetUp() override {
    CompilerTest::SetUp();
    root = scratchDirectory().string();
    std::filesystem::create_directories(root + "/dir/sub");
    writeTextFile(root + "/dir/file.txt", "x");
    mkfifo((root + "/dir/pipe").c_str(), 0644);
    std::filesystem::create_symlink("/dev/urandom", root + "/dir/random");
  }
  std::string root;
};

TEST_F(PathCacheTest, AnswersLikeTheFileSystem) {
  // An escaped class name makes one component per escaped character.
  std::string manyComponents = root + "/dir/x";
  for (int i = 0; i < 3000; i++) manyComponents += "\\u0000";
  struct Case {
    std::string path;
    bool exists;
    bool directory;
    bool regular;  // a file to read along a path
  } cases[] = {
      {root + "/dir", true, true, false},
      {root + "/dir/", true, true, false},
      {root + "\\dir\\sub", true, true, false},
      {root + "/dir/file.txt", true, false, true},
      {root + "/dir/pipe", true, false, false},
      {root + "/dir/random", true, false, false},
      {root + "/dir/missing", false, false, false},
      {root + "/missing/deeper/file", false, false, false},
      {root + "//dir", true, true, false},
      {root + "/dir/sub/../file.txt", true, false, true},
      {manyComponents, false, false, false},
      {"/", true, true, false},
      {"/tmp", true, true, false},
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPathExistingCached(c.path.c_str(), nullptr), c.exists) << c.path;
    EXPECT_EQ(isDirectory(c.path.c_str()), c.directory) << c.path;
    EXPECT_EQ(isRegularFileCached(c.path.c_str(), nullptr), c.regular) << c.path;
    // Asked again, the cache gives the same answers, without asking the host.
    int64_t before = pathStatCount();
    EXPECT_EQ(isPathExistingCached(c.path.c_str(), nullptr), c.exists) << c.path;
    EXPECT_EQ(isDirectory(c.path.c_str()), c.directory) << c.path;
    EXPECT_EQ(isRegularFileCached(c.path.c_str(), nullptr), c.regular) << c.path;
    EXPECT_EQ(pathStatCount(), before) << c.path;
  }
}

TEST_F(PathCacheTest, StatsEachPathOnce) {
  std::string file = root + "/dir/file.txt";
  int64_t before = pathStatCount();
  EXPECT_TRUE(isDirectory((root + "/dir").c_str()));
  EXPECT_TRUE(isPathExistingCached(file.c_str(), nullptr));
  int64_t afterFirst = pathStatCount();
  int64_t modified = 0;
  EXPECT_TRUE(isPathExistingCached(file.c_str(), &modified));
  EXPECT_TRUE(isDirectory((root + "/dir").c_str()));
  // The kind comes from the same stat as the time.
  int64_t regularModified = 0;
  EXPECT_TRUE(isRegularFileCached(file.c_str(), &regularModified));
  EXPECT_EQ(regularModified, modified);
  EXPECT_EQ(pathStatCount(), afterFirst);
  EXPECT_GT(afterFirst, before);
  struct stat status;
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(modified, status.st_mtime);
}

TEST_F(PathCacheTest, MissingParentMeansNoStatOfTheChild) {
  EXPECT_FALSE(isPathExistingCached((root + "/nothing/a").c_str(), nullptr));
  int64_t before = pathStatCount();
  EXPECT_FALSE(isPathExistingCached((root + "/nothing/b").c_str(), nullptr));
  EXPECT_EQ(pathStatCount(), before);
}

TEST_F(PathCacheTest, ForgottenFileIsMissingWithoutAStat) {
  std::string file = root + "/dir/file.txt";
  EXPECT_FALSE(forgetPathExists(file.c_str()));
  EXPECT_TRUE(isPathExistingCached(file.c_str(), nullptr));
  EXPECT_TRUE(forgetPathExists(file.c_str()));
  int64_t before = pathStatCount();
  EXPECT_FALSE(isPathExistingCached(file.c_str(), nullptr));
  EXPECT_EQ(pathStatCount(), before);
}

TEST_F(PathCacheTest, AncestorOnlyNodeIsStatForItsTime) {
  // Testing the file makes its directory's node as an existing ancestor, with no time recorded.
  std::string directory = root + "/dir/sub";
  writeTextFile(directory + "/x", "");
  EXPECT_TRUE(isPathExistingCached((directory + "/x").c_str(), nullptr));
  int64_t before = pathStatCount();
  EXPECT_TRUE(isPathExistingCached(root.c_str(), nullptr));
  int64_t modified = 0;
  EXPECT_TRUE(isPathExistingCached(root.c_str(), &modified));
  EXPECT_GT(pathStatCount(), before);
  EXPECT_NE(modified, 0);
}

TEST_F(PathCacheTest, MadeDirectoryIsKnown) {
  std::string made = root + "/made";
  EXPECT_FALSE(isDirectory(made.c_str()));
  EXPECT_TRUE(makeDirectoryCached(made.c_str()));
  EXPECT_TRUE(isDirectory(made.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(made));
  EXPECT_FALSE(makeDirectoryCached((root + "/none/made").c_str()));
  EXPECT_FALSE(isPathExistingCached((root + "/none/made").c_str(), nullptr));
}

// A directory made behind the cache's back is taken when the cache would make it; a file of the
// name is not.
TEST_F(PathCacheTest, DirectoryMadeMeanwhileIsTaken) {
  std::string late = root + "/late";
  std::string file = root + "/dir/file.txt";
  EXPECT_FALSE(isDirectory(late.c_str()));
  EXPECT_TRUE(isDirectoryKnownMissing((late + "/A.class").c_str()));
  std::filesystem::create_directory(late);
  EXPECT_TRUE(makeDirectoryCached(late.c_str()));
  EXPECT_TRUE(isDirectory(late.c_str()));
  EXPECT_FALSE(isDirectoryKnownMissing((late + "/A.class").c_str()));
  EXPECT_TRUE(isPathExistingCached(file.c_str(), nullptr));
  EXPECT_FALSE(makeDirectoryCached(file.c_str()));
  EXPECT_FALSE(isDirectory(file.c_str()));
}

// Known missing only from the cache's answers: a directory never asked about is not.
TEST_F(PathCacheTest, DirectoryKnownMissingWithoutAStat) {
  int64_t before = pathStatCount();
  EXPECT_FALSE(isDirectoryKnownMissing((root + "/unasked/A.class").c_str()));
  EXPECT_FALSE(isDirectoryKnownMissing("A.class"));
  EXPECT_EQ(pathStatCount(), before);
  EXPECT_FALSE(isDirectory((root + "/gone").c_str()));
  EXPECT_TRUE(isDirectoryKnownMissing((root + "/gone/A.class").c_str()));
  EXPECT_TRUE(isDirectory((root + "/dir").c_str()));
  EXPECT_FALSE(isDirectoryKnownMissing((root + "/dir/A.class").c_str()));
}

// The directory part ends at the last separator wherever it falls in the path's bytes: after
// names of every length, either separator, and a "." or ".." right after one.
TEST_F(PathCacheTest, DirectoryKnownMissingEndsAtTheLastSeparator) {
  PathNode* directory = directoryNode((root + "/dir").c_str());
  ASSERT_NE(directory, nullptr);
  EXPECT_FALSE(directoryMayHold(directory, "none", 4));  // lists the directory
  for (int length = 1; length <= 17; length++) {
    std::string name(length, 'n');
    for (const char* separator : {"/", "\\"}) {
      std::string missing = root + "/dir" + separator + name;
      EXPECT_TRUE(isDirectoryKnownMissing((missing + separator + "A.class").c_str())) << missing;
      EXPECT_TRUE(isDirectoryKnownMissing((missing + separator + ".A").c_str())) << missing;
      EXPECT_TRUE(isDirectoryKnownMissing((missing + separator + "..").c_str())) << missing;
      std::string held = root + "/dir" + separator + "sub" + separator + name;
      EXPECT_FALSE(isDirectoryKnownMissing(held.c_str())) << held;
      EXPECT_FALSE(isDirectoryKnownMissing((held + separator + "A.class").c_str())) << held;
    }
  }
}

// A directory on a path is listed at its first question, once: the listing answers for every name
// in it, and for every name not in it without a stat.
TEST_F(PathCacheTest, ADirectoryListedOnceAnswersForItsEntries) {
  EXPECT_EQ(directoryNode((root + "/dir/file.txt").c_str()), nullptr);
  EXPECT_EQ(directoryNode((root + "/missing").c_str()), nullptr);
  PathNode* directory = directoryNode((root + "/dir").c_str());
  ASSERT_NE(directory, nullptr);
  int64_t listings = pathListCount();
  int64_t stats = pathStatCount();
  struct Case {
    const char* name;
    bool held;
  } cases[] = {{"file.txt", true}, {"sub", true}, {"pipe", true}, {"missing", false}, {"file.tx", false},
               {"sub/deeper", true},  // not one entry: the listing cannot tell
               {"file.txt\\x", true}};
  for (const Case& c : cases)
    EXPECT_EQ(directoryMayHold(directory, c.name, static_cast<int32_t>(std::strlen(c.name))), c.held) << c.name;
  EXPECT_EQ(pathListCount(), listings + 1);
  EXPECT_EQ(pathStatCount(), stats);
  // The listing's answers stand for the paths of the directory's entries too.
  EXPECT_FALSE(isPathExistingCached((root + "/dir/missing").c_str(), nullptr));
  EXPECT_EQ(pathStatCount(), stats);
  EXPECT_TRUE(isRegularFileCached((root + "/dir/file.txt").c_str(), nullptr));
  EXPECT_FALSE(isRegularFileCached((root + "/dir/pipe").c_str(), nullptr));
  // The root directory is listed under its own name.
  PathNode* top = directoryNode("/");
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(directoryMayHold(top, "tmp", 3));
}

// A listed directory's entry answers as the walk of its path does, whatever the entry is.
TEST_F(PathCacheTest, DirectoryEntryNodeAnswersAsTheWalk) {
  std::filesystem::create_symlink(root + "/dir/sub", root + "/dir/linked");
  PathNode* directory = directoryNode((root + "/dir").c_str());
  ASSERT_NE(directory, nullptr);
  EXPECT_FALSE(directoryMayHold(directory, "missing", 7));
  struct Case {
    const char* name;
    bool isDirectory;
  } cases[] = {{"sub", true},     {"file.txt", false}, {"pipe", false},       {"random", false},
               {"linked", true},  {"missing", false},  {"sub/deeper", false}, {"", false}};
  for (const Case& c : cases) {
    std::string path = root + "/dir/" + c.name;
    PathNode* entry = directoryEntryNode(directory, c.name, static_cast<int32_t>(std::strlen(c.name)), path.c_str());
    EXPECT_EQ(entry != nullptr, c.isDirectory) << c.name;
    EXPECT_EQ(entry, directoryNode(path.c_str())) << c.name;
  }
}

// The filter of stems never turns away a stem that an entry of the listed directory has, whatever
// its extension, nor one of an entry added after the listing; a stem it turns away has no entry.
TEST_F(PathCacheTest, StemFilterKeepsEveryEntrysStem) {
  for (const char* name : {"Foo.java", "Bar.class", "a.b.c", ".hidden", "noext", "x."})
    writeTextFile(root + "/dir/" + name, "x");
  PathNode* directory = directoryNode((root + "/dir").c_str());
  ASSERT_NE(directory, nullptr);
  // Not listed yet: nothing is turned away.
  EXPECT_TRUE(directoryMayHoldStem(directory, pathStemBit("Absent", 6)));
  EXPECT_FALSE(directoryMayHold(directory, "Absent.class", 12));
  for (const char* stem : {"Foo", "Bar", "a.b", "", "noext", "x", "file", "sub", "pipe", "random"})
    EXPECT_TRUE(directoryMayHoldStem(directory, pathStemBit(stem, static_cast<int32_t>(std::strlen(stem))))) << stem;
  ASSERT_TRUE(makeDirectoryCached((root + "/dir/Made").c_str()));
  EXPECT_TRUE(directoryMayHoldStem(directory, pathStemBit("Made", 4)));
  // Any stem the filter turns away is one no entry has, under any extension.
  std::string stem;
  int turnedAway = 0;
  for (char c = 'A'; c <= 'Z'; c++) {
    for (int length = 1; length <= 12; length++) {
      stem.assign(length, c);
      if (directoryMayHoldStem(directory, pathStemBit(stem.c_str(), length))) continue;
      turnedAway++;
      for (const char* extension : {"", ".class", ".java"}) {
        std::string name = stem + extension;
        EXPECT_FALSE(directoryMayHold(directory, name.c_str(), static_cast<int32_t>(name.size()))) << name;
      }
    }
  }
  EXPECT_GT(turnedAway, 0);
}

// The file types a listing gives answer as a stat would: a link is followed, and a time asked for
// is a stat's.
TEST_F(PathCacheTest, ListedFileTypesAnswerAsAStatWould) {
  std::filesystem::create_directory_symlink(root + "/dir/sub", root + "/dir/sublink");
  std::filesystem::create_symlink(root + "/dir/file.txt", root + "/dir/filelink");
  PathNode* directory = directoryNode((root + "/dir").c_str());
  ASSERT_NE(directory, nullptr);
  EXPECT_FALSE(directoryMayHold(directory, "none", 4));
  struct Case {
    const char* name;
    bool directory;
    bool regular;
  } cases[] = {{"sub", true, false},      {"sublink", true, false}, {"file.txt", false, true},
               {"filelink", false, true}, {"pipe", false, false},   {"random", false, false},
               {"none", false, false}};
  for (const Case& c : cases) {
    std::string path = root + "/dir/" + c.name;
    EXPECT_EQ(isDirectory(path.c_str()), c.directory) << c.name;
    EXPECT_EQ(isRegularFileCached(path.c_str(), nullptr), c.regular) << c.name;
    int64_t modified = 0;
    EXPECT_EQ(isRegularFileCached(path.c_str(), &modified), c.regular) << c.name;
    EXPECT_EQ(modified != 0, c.regular) << c.name;
  }
}

TEST_F(PathCacheTest, ReleaseEmptiesTheCache) {
  std::string file = root + "/dir/file.txt";
  EXPECT_TRUE(isPathExistingCached(file.c_str(), nullptr));
  std::filesystem::remove(file);
  releaseMemory();
  initMemory();
  EXPECT_FALSE(isPathExistingCached(file.c_str(), nullptr));
}

}  // namespace
