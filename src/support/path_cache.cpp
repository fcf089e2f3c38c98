// A tree of path components keyed by the text as written (relative or absolute, case-sensitive),
// split at both "/" and "\". Nodes live in the main arena and are never removed singly.
#include "support/path_cache.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/host_path.h"
#include "support/arena.h"
#include "support/file_io.h"
#include "support/global.h"
#include "support/multibyte_strings.h"

namespace {

PathNode root;
int64_t statCalls;

// Offset of the last separator in the first `length` bytes, or -1. Paths are searched character by
// character so that a double-byte trail byte is never a separator.
// The length of the character at p, at least 1: an ASCII byte is a character of its own in every
// host codeset, so only a byte above it asks the locale.
int32_t stepAt(const char* p) {
  if (static_cast<unsigned char>(*p) < 0x80) return 1;
  int32_t n = characterLength(p);
  return n < 1 ? 1 : n;
}

int32_t lastSeparator(const char* path, int32_t length) {
  int32_t last = -1;
  int32_t i = 0;
  // Eight bytes at a time while they are ASCII, each a character of its own.
  for (; i + 8 <= length; i += 8) {
    uint64_t word = loadPathWord(path + i);
    if (!isAsciiWord(word)) break;
    uint64_t separators = separatorBytesOf(word);
    if (separators != 0) last = i + (63 - __builtin_clzll(separators)) / 8;
  }
  for (; i < length; i += stepAt(path + i))
    if (isPathSeparator(path[i])) last = i;
  return last;
}

uint32_t nameLength(const PathNode* node) {
  return node->bits & PATH_NAME_LENGTH;
}

bool isDirectoryMode(uint32_t mode) {
  return (mode & S_IFMT) == S_IFDIR;
}

// The directory that must hold `path`: the part before its last separator, "/" for a path right
// below the root, or none.
bool parentOf(const char* path, char* parent, size_t size) {
  int32_t length = static_cast<int32_t>(std::strlen(path));
  int32_t separator = lastSeparator(path, length);
  if (separator < 0) return false;
  int32_t keep = separator == 0 ? 1 : separator;
  if (static_cast<size_t>(keep) >= size) return false;
  std::memcpy(parent, path, keep);
  parent[keep] = '\0';
  return true;
}

}  // namespace

int32_t statPath(const char* path, struct stat* status) {
  char hostName[HOST_PATH_MAX];
  if (!toHostPath(path, hostName, sizeof hostName)) return -1;
  size_t length = std::strlen(hostName);
  while (length > 0 && hostName[length - 1] == '/') hostName[--length] = '\0';
  // Trailing separators go, except that the root stays the root.
  if (length == 0 && path[0] != '\0') {
    hostName[0] = '/';
    hostName[1] = '\0';
  }
  statCalls++;
  return stat(hostName, status);
}

namespace {

// Offset of the first separator at or after `from`, or `length`.
int32_t nextSeparator(const char* path, int32_t from, int32_t length) {
  for (int32_t i = from; i < length; i += stepAt(path + i))
    if (isPathSeparator(path[i])) return i;
  return length;
}

// Every node by its parent and name, so that a directory of many files (a package of thousands of
// classes) is searched without a walk of its list of children.
struct ChildTable {
  PathNode** buckets;  // in the main arena, with the nodes
  uint32_t size;       // a power of two; 0 before the first node
  uint32_t count;
};

ChildTable children;

// The hash is built a byte at a time, so that a pass over a name that also checks its bytes takes
// it on the way.
constexpr uint64_t CHILD_HASH_PRIME = 0x100000001b3ull;

uint64_t childHashStart(const PathNode* parent) {
  return 0xcbf29ce484222325ull ^ reinterpret_cast<uintptr_t>(parent);
}

uint32_t childHashEnd(uint64_t hash) {
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

uint32_t childHash(const PathNode* parent, const char* name, uint32_t n) {
  uint64_t hash = childHashStart(parent);
  for (uint32_t i = 0; i < n; i++) hash = (hash ^ static_cast<unsigned char>(name[i])) * CHILD_HASH_PRIME;
  return childHashEnd(hash);
}

PathNode** childBucket(uint32_t hash) {
  return &children.buckets[hash & (children.size - 1)];
}

// `hash` is childHash's for the parent and name, taken once when a child missing is added next.
PathNode* findChild(PathNode* parent, const char* name, uint32_t n, uint32_t hash) {
  if (children.size == 0) return nullptr;
  for (PathNode* node = *childBucket(hash); node != nullptr; node = node->sameBucket)
    if (node->parent == parent && nameLength(node) == n && std::memcmp(node->name, name, n) == 0) return node;
  return nullptr;
}

PathNode* findChild(PathNode* parent, const char* name, uint32_t n) {
  return findChild(parent, name, n, childHash(parent, name, n));
}

PathNode* addChild(PathNode* parent, const char* name, uint32_t n, uint32_t hash) {
  if (children.count >= children.size)
    growArenaBuckets(&global.mainArena, &children.buckets, &children.size, 1024, &PathNode::sameBucket,
                     [](const PathNode* node) { return childHash(node->parent, node->name, nameLength(node)); });
  auto* node = arenaNewWithTail<PathNode>(&global.mainArena, n + 1);
  node->name = reinterpret_cast<char*>(node + 1);
  std::memcpy(node->name, name, n);
  node->bits = (n & PATH_NAME_LENGTH) | PATH_UNDETERMINED;
  node->mode = 0;  // no file type known yet
  node->parent = parent;
  node->next = parent->child;
  parent->child = node;
  uint32_t stem = n;
  while (stem > 0 && name[stem - 1] != '.') stem--;
  parent->stems |= pathStemBit(name, stem > 0 ? static_cast<int32_t>(stem) - 1 : static_cast<int32_t>(n));
  PathNode** bucket = childBucket(hash);
  node->sameBucket = *bucket;
  *bucket = node;
  children.count++;
  return node;
}

}  // namespace

// Both walks go down the tree one component at a time, so a path of many components costs no more
// than its length.
PathNode* findCachedPath(PathNode* start, const char* path, int32_t length) {
  PathNode* node = start;
  for (int32_t from = 0;; from++) {
    int32_t end = nextSeparator(path, from, length);
    node = findChild(node, path + from, static_cast<uint32_t>(end - from));
    if (node == nullptr || end == length) return node;
    from = end;
  }
}

namespace {

// The last walk's path and answer, while no node has been added since: a class file's directory
// is asked about, made and asked about again in a row.
struct WalkMemo {
  char text[256];
  int32_t length;  // -1 when it holds nothing
  uint32_t nodes;  // children.count when it was taken
  PathNode* node;
  PathNode* parent;
  int32_t last;
};

WalkMemo walkMemo{{}, -1, 0, nullptr, nullptr, -1};

void rememberWalk(const char* path, int32_t length, PathNode* node, PathNode* parent, int32_t last) {
  if (length >= static_cast<int32_t>(sizeof walkMemo.text)) return;
  std::memcpy(walkMemo.text, path, length);
  walkMemo.length = length;
  walkMemo.nodes = children.count;
  walkMemo.node = node;
  walkMemo.parent = parent;
  walkMemo.last = last;
}

PathNode* walkFromRoot(const char* path, int32_t length, PathNode** parent, int32_t* last);

// The walk of findCachedPath from the root that also gives, when it reaches the last component,
// the node it is looked for in and where it begins (-1 otherwise), so that the directory that
// holds the path is known without a second walk.
PathNode* walkPath(const char* path, int32_t length, PathNode** parent, int32_t* last) {
  if (walkMemo.length == length && walkMemo.nodes == children.count && std::memcmp(walkMemo.text, path, length) == 0) {
    *parent = walkMemo.parent;
    *last = walkMemo.last;
    return walkMemo.node;
  }
  PathNode* node = walkFromRoot(path, length, parent, last);
  rememberWalk(path, length, node, *parent, *last);
  return node;
}

PathNode* walkFromRoot(const char* path, int32_t length, PathNode** parent, int32_t* last) {
  PathNode* node = &root;
  *parent = nullptr;
  *last = -1;
  for (int32_t from = 0;; from++) {
    int32_t end = nextSeparator(path, from, length);
    PathNode* child = findChild(node, path + from, static_cast<uint32_t>(end - from));
    if (end == length) {
      *parent = node;
      *last = from;
      return child;
    }
    if (child == nullptr) return nullptr;
    node = child;
    from = end;
  }
}

// Whether the walk's parent is the directory that holds the path (its part before the last
// separator, not the root's own) and is listed.
bool isListedParent(const PathNode* parent, int32_t last) {
  return last > 1 && parent != nullptr && (parent->bits & PATH_LISTED) != 0;
}

}  // namespace

PathNode* makePathNode(PathNode* start, const char* path, int32_t length, const struct stat* status) {
  PathNode* node = start;
  for (int32_t from = 0;; from++) {
    int32_t end = nextSeparator(path, from, length);
    uint32_t n = static_cast<uint32_t>(end - from);
    uint32_t hash = childHash(node, path + from, n);
    PathNode* child = findChild(node, path + from, n, hash);
    if (child == nullptr) {
      child = addChild(node, path + from, n, hash);
      if (end == length && status != nullptr) {
        child->modified = status->st_mtime;
        child->mode = status->st_mode;
        child->bits |= PATH_STAT;
      }
    }
    if (end == length) return child;
    node = child;
    from = end;
  }
}

PathNode* cachePathResult(PathNode* start, PathNode* node, const char* path, int32_t length,
                          const struct stat* status, bool exists) {
  if (node == nullptr) node = makePathNode(start, path, length, exists ? status : nullptr);
  node->bits = (node->bits & ~(PATH_EXISTS | PATH_UNDETERMINED)) | (exists ? PATH_EXISTS : 0);
  if (exists) {
    for (PathNode* up = node->parent; up != nullptr && (up->bits & PATH_UNDETERMINED) != 0; up = up->parent)
      up->bits = (up->bits & ~PATH_UNDETERMINED) | PATH_EXISTS;
  }
  return node;
}

static int64_t queries;

namespace {

// What a query needs to know of a path that exists: nothing more, its file type (which a listing
// may have told), or the mode and time of a stat.
enum PathNeed { NEED_EXISTENCE, NEED_TYPE, NEED_STAT };

bool hasType(const PathNode* node) {
  return (node->bits & PATH_STAT) != 0 || (node->mode & S_IFMT) != 0;
}

// A query's answer from the cache: the path's node, and whether it settles the query. It does for
// an empty path (no node), for a path known to be absent (no node) and for one known to exist,
// with what `need` asks for.
PathNode* cachedAnswer(const char* path, int32_t* length, PathNeed need, bool* settled, bool* inListedParent) {
  queries++;
  *settled = true;
  if (path == nullptr || path[0] == '\0') return nullptr;
  *length = static_cast<int32_t>(std::strlen(path));
  PathNode* parent;
  int32_t last;
  PathNode* node = walkPath(path, *length, &parent, &last);
  *inListedParent = isListedParent(parent, last);
  if (node != nullptr && (node->bits & PATH_UNDETERMINED) == 0) {
    if ((node->bits & PATH_EXISTS) == 0) return nullptr;
    if (need == NEED_EXISTENCE || (node->bits & PATH_STAT) != 0) return node;
    if (need == NEED_TYPE && hasType(node)) return node;
  }
  *settled = false;
  return node;
}

// Stats the path and caches the answer, with the mode and time when it exists.
PathNode* statIntoCache(PathNode* node, const char* path, int32_t length, struct stat* status, bool* exists) {
  *exists = statPath(path, status) == 0;
  if (node != nullptr && *exists) {
    node->modified = status->st_mtime;
    node->mode = status->st_mode;
    node->bits |= PATH_STAT;
  }
  return cachePathResult(&root, node, path, length, status, *exists);
}

}  // namespace

PathNode* directoryNode(const char* path) {
  int32_t length = 0;
  bool settled;
  bool inListedParent = false;
  PathNode* node = cachedAnswer(path, &length, NEED_TYPE, &settled, &inListedParent);
  if (settled) return node != nullptr && isDirectoryMode(node->mode) ? node : nullptr;
  // A name the listing of its directory does not have is not there.
  if (node == nullptr && inListedParent) return nullptr;
  struct stat status;
  bool exists;
  node = statIntoCache(node, path, length, &status, &exists);
  return exists && isDirectoryMode(status.st_mode) ? node : nullptr;
}

PathNode* directoryEntryNode(PathNode* directory, const char* name, int32_t length, const char* path) {
  bool plain = (directory->bits & PATH_LISTED) != 0 && length > 0;
  for (int32_t i = 0; plain && i < length; i++)
    plain = static_cast<unsigned char>(name[i]) < 0x80 && !isPathSeparator(name[i]);
  if (!plain) return directoryNode(path);
  PathNode* child = findChild(directory, name, static_cast<uint32_t>(length));
  // As directoryNode's walk would end: not in the listing, known missing, or of a known type.
  bool settled = child == nullptr || ((child->bits & PATH_UNDETERMINED) == 0 &&
                                      ((child->bits & PATH_EXISTS) == 0 || (child->bits & PATH_STAT) != 0 || hasType(child)));
  if (!settled) return directoryNode(path);
  queries++;
  return child != nullptr && (child->bits & PATH_EXISTS) != 0 && isDirectoryMode(child->mode) ? child : nullptr;
}

bool isDirectory(const char* path) {
  return directoryNode(path) != nullptr;
}

namespace {

// A directory asked about this many names it does not have is listed once: a class path of many
// directories is probed for every class that none of them has, and a listing answers all those
// probes without a stat each. Fewer misses cost less as stats than a listing would.
constexpr uint32_t MISSES_BEFORE_LISTING = 16;

int64_t listings;

void addListedEntry(void* context, const char* name, uint32_t n, uint32_t type) {
  auto* directory = static_cast<PathNode*>(context);
  uint32_t hash = childHash(directory, name, n);
  PathNode* child = findChild(directory, name, n, hash);
  if (child == nullptr) child = addChild(directory, name, n, hash);
  if (child->bits & PATH_UNDETERMINED) child->bits = (child->bits & ~PATH_UNDETERMINED) | PATH_EXISTS;
  if (!hasType(child)) child->mode = type;
}

// Every entry of the directory gets a node that exists, with its file type when the listing tells
// it (its time, and the type of a link, still to be taken by a stat when asked for); false when
// the directory cannot be read, which leaves it unlisted.
bool listDirectory(PathNode* directory, const char* path) {
  if (!readDirectory(path, addListedEntry, directory)) return false;
  listings++;
  directory->bits |= PATH_LISTED;
  return true;
}

// The node of a path that exists, or null, with what `need` asks for. A path whose parent is no
// directory is not statted.
PathNode* existingPath(const char* path, PathNeed need) {
  int32_t length = 0;
  bool settled;
  bool inListedParent = false;
  PathNode* node = cachedAnswer(path, &length, need, &settled, &inListedParent);
  if (settled) return node;
  if (node == nullptr && inListedParent) return nullptr;
  char parent[HOST_PATH_MAX];
  bool hasParent = parentOf(path, parent, sizeof parent);
  if (hasParent && !isDirectory(parent)) {
    cachePathResult(&root, node, path, length, nullptr, false);
    return nullptr;
  }
  struct stat status;
  bool exists;
  if (node != nullptr) {
    node = statIntoCache(node, path, length, &status, &exists);
    return exists ? node : nullptr;
  }
  exists = statPath(path, &status) == 0;
  // A miss in a directory that has had many is answered by the directory's listing from now on,
  // and leaves no node behind.
  if (!exists && hasParent) {
    PathNode* directory = findCachedPath(&root, path, lastSeparator(path, length));
    if (directory != nullptr && ++directory->missingChildren >= MISSES_BEFORE_LISTING && listDirectory(directory, parent))
      return nullptr;
  }
  node = cachePathResult(&root, nullptr, path, length, &status, exists);
  return exists ? node : nullptr;
}

// The path a node stands for, its components joined by "/" as the host reads them, written from
// the node back.
std::string nodePath(const PathNode* node) {
  size_t length = 0;
  for (const PathNode* n = node; n != nullptr && n != &root; n = n->parent) length += nameLength(n) + 1;
  std::string path(length > 0 ? length - 1 : 0, '/');
  size_t end = path.size();
  for (const PathNode* n = node; n != nullptr && n != &root; n = n->parent) {
    end -= nameLength(n);
    std::memcpy(path.data() + end, n->name, nameLength(n));
    if (end > 0) end--;
  }
  // The root directory is the empty component before the first separator.
  return path.empty() && node != &root ? "/" : path;
}

}  // namespace

bool directoryMayHold(PathNode* directory, const char* name, int32_t length) {
  // A name with a separator in it is no one entry of the directory.
  uint64_t hash = childHashStart(directory);
  for (int32_t i = 0; i < length; i++) {
    if (isPathSeparator(name[i])) return true;
    hash = (hash ^ static_cast<unsigned char>(name[i])) * CHILD_HASH_PRIME;
  }
  if ((directory->bits & PATH_LISTED) == 0) {
    if ((directory->bits & PATH_UNLISTABLE) != 0) return true;
    if (!listDirectory(directory, nodePath(directory).c_str())) {
      directory->bits |= PATH_UNLISTABLE;
      return true;
    }
  }
  PathNode* child = findChild(directory, name, static_cast<uint32_t>(length), childHashEnd(hash));
  return child != nullptr && (child->bits & PATH_EXISTS) != 0;
}

bool isPathExistingCached(const char* path, int64_t* modified) {
  if (modified != nullptr) *modified = 0;
  PathNode* node = existingPath(path, modified != nullptr ? NEED_STAT : NEED_EXISTENCE);
  if (node == nullptr) return false;
  if (modified != nullptr) *modified = node->modified;
  return true;
}

bool isRegularFileCached(const char* path, int64_t* modified) {
  if (modified != nullptr) *modified = 0;
  PathNode* node = existingPath(path, modified != nullptr ? NEED_STAT : NEED_TYPE);
  if (node == nullptr || (node->mode & S_IFMT) != S_IFREG) return false;
  if (modified != nullptr) *modified = node->modified;
  return true;
}

bool makeDirectoryCached(const char* path) {
  bool made = makeDirectory(path) == 0;
  int32_t length = static_cast<int32_t>(std::strlen(path));
  if (!made && errno == EEXIST) {
    // A directory the cache thought missing (made meanwhile, or spelt otherwise on a file system
    // that ignores case) is taken as it is; anything else there keeps its cached state.
    struct stat status;
    if (statPath(path, &status) != 0 || !isDirectoryMode(status.st_mode)) return false;
    PathNode* node = cachePathResult(&root, findCachedPath(&root, path, length), path, length, &status, true);
    node->modified = status.st_mtime;
    node->mode = status.st_mode;
    node->bits |= PATH_STAT;
    return true;
  }
  PathNode* parent;
  int32_t last;
  PathNode* node = walkPath(path, length, &parent, &last);
  if (made) {
    struct stat status{};
    status.st_mode = S_IFDIR | 0777;
    status.st_mtime = std::time(nullptr);
    // The walk stopped at the last component: only that one is new.
    if (node == nullptr && parent != nullptr) {
      node = makePathNode(parent, path + last, length - last, &status);
      // The walk's answer with the new node, for the questions about the directory that follow.
      rememberWalk(path, length, node, parent, last);
    } else if (node == nullptr) {
      node = makePathNode(&root, path, length, &status);
    }
    node->modified = status.st_mtime;
    node->mode = status.st_mode;
    node->bits |= PATH_STAT;
  }
  cachePathResult(&root, node, path, length, nullptr, made);
  return made;
}

bool isDirectoryKnownMissing(const char* path) {
  int32_t separator = lastSeparator(path, static_cast<int32_t>(std::strlen(path)));
  if (separator <= 0) return false;
  PathNode* parent;
  int32_t last;
  PathNode* node = walkPath(path, separator, &parent, &last);
  if (node == nullptr) return isListedParent(parent, last);
  return (node->bits & (PATH_UNDETERMINED | PATH_EXISTS)) == 0;
}

bool forgetPathExists(const char* path) {
  if (path == nullptr) return false;
  PathNode* node = findCachedPath(&root, path, static_cast<int32_t>(std::strlen(path)));
  if (node == nullptr || (node->bits & PATH_UNDETERMINED) != 0) return false;
  node->bits &= ~PATH_EXISTS;
  return true;
}

void clearPathCache() {
  // Relative paths were taken as relative to it.
  forgetCurrentDirectory();
  root.child = nullptr;
  root.stems = 0;
  children = ChildTable{};
  walkMemo.length = -1;
}

int64_t pathStatCount() {
  return statCalls;
}

int64_t pathQueryCount() {
  return queries;
}

int64_t pathListCount() {
  return listings;
}
