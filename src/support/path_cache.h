// The path-status cache: whether a path exists, whether it is a directory and when it changed,
// so that class-path probes and output-directory handling stat each path at most once.
#pragma once

#include <cstdint>
#include <ctime>

struct stat;

struct PathNode {
  char* name;  // the component, stored right behind the node
  uint32_t bits;
  PathNode* next;
  PathNode* child;
  PathNode* parent;
  PathNode* sameBucket;  // in the cache's table of nodes by parent and name
  int64_t modified;
  uint32_t mode;
  uint32_t missingChildren;  // children asked about and not found, before the directory is listed
  uint64_t stems;            // a bit for each child's stem (pathStemBit), set as the child is added
};

constexpr uint32_t PATH_NAME_LENGTH = 0x07ffffffu;
// A directory whose listing could not be read: its entries are asked for one by one.
constexpr uint32_t PATH_UNLISTABLE = 1u << 27;
constexpr uint32_t PATH_UNDETERMINED = 1u << 28;
constexpr uint32_t PATH_EXISTS = 1u << 29;
// A directory whose every entry has a node: a name that has none is not there, without a stat.
constexpr uint32_t PATH_LISTED = 1u << 30;
constexpr uint32_t PATH_STAT = 1u << 31;

bool isDirectory(const char* path);
// The node of the path when it names an existing directory, else null; a listing of the directory
// that would hold it answers without a stat when it tells the file type.
PathNode* directoryNode(const char* path);
// As directoryNode(path), for a path that its walk takes through `directory` to its entry `name`
// (one component): the listing of a listed directory answers without the walk when it tells.
PathNode* directoryEntryNode(PathNode* directory, const char* name, int32_t length, const char* path);
// Whether the directory may have an entry of that name (one component): its listing answers,
// read at the first question; true when the listing cannot be read.
bool directoryMayHold(PathNode* directory, const char* name, int32_t length);
// A name's stem is its part before its last dot (the whole of a name without one).
inline uint64_t pathStemBit(const char* stem, int32_t length) {
  uint32_t first = length > 0 ? static_cast<unsigned char>(stem[0]) : 0;
  uint32_t last = length > 0 ? static_cast<unsigned char>(stem[length - 1]) : 0;
  return uint64_t{1} << ((static_cast<uint32_t>(length) * 7 + first * 3 + last) & 63);
}
// False only when the listed directory has no entry of the stem of that bit, whatever extension
// follows it: a filter of its children, answered without a probe. True for a directory not listed
// yet. The stem has no dot or separator in it.
inline bool directoryMayHoldStem(const PathNode* directory, uint64_t stemBit) {
  return (directory->bits & PATH_LISTED) == 0 || (directory->stems & stemBit) != 0;
}
bool isPathExistingCached(const char* path, int64_t* modified);
// As isPathExistingCached, true only for a regular file: a directory, a FIFO or a device of that
// name is nothing to read along a path. The file type a listing gave answers when no time is asked
// for; otherwise it takes the same one stat.
bool isRegularFileCached(const char* path, int64_t* modified);
// Makes the directory; true when it was made or a directory of the name is found there.
bool makeDirectoryCached(const char* path);
// Whether the cache knows, without asking the host, that the directory that would hold `path`
// (its part before the last separator) is not there.
bool isDirectoryKnownMissing(const char* path);
bool forgetPathExists(const char* path);
int32_t statPath(const char* path, struct stat* status);

PathNode* findCachedPath(PathNode* root, const char* path, int32_t length);
PathNode* makePathNode(PathNode* root, const char* path, int32_t length, const struct stat* status);
PathNode* cachePathResult(PathNode* root, PathNode* node, const char* path, int32_t length,
                          const struct stat* status, bool exists);

// The root loses all its children, and the current directory is asked for again; called when the
// main arena that holds the nodes is released.
void clearPathCache();
// How many times statPath asked the host, and how many times a path was asked about, for tests.
int64_t pathStatCount();
// How many directories were listed.
int64_t pathListCount();
int64_t pathQueryCount();
