// File wrappers over POSIX descriptors. Every name crosses the host boundary with "\" mapped to "/".
#include "support/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host_path.h"
#include "support/arena.h"
#include "support/fatal_stops.h"
#include "support/multibyte_strings.h"

namespace {

// A full path being built: its text from the root, and where each component starts, so that ".."
// can drop back to the previous one.
struct FoldedPath {
  char text[FULL_PATH_SIZE];
  int32_t length;
  int32_t starts[FULL_PATH_SIZE / 2];
  int32_t depth;
};

// Where the component at p ends: at a separator or at `end`, the text's terminating zero byte.
const char* componentEnd(const char* p, const char* end) {
  // Eight ASCII bytes at a time; then by characters: the trail byte of a double-byte character is
  // never a separator, and an ASCII byte is a character of its own in every host codeset.
  for (; end - p >= 8; p += 8) {
    uint64_t word = loadPathWord(p);
    if (!isAsciiWord(word)) break;
    if (uint64_t separators = separatorBytesOf(word)) return p + __builtin_ctzll(separators) / 8;
  }
  while (*p != '\0' && !isPathSeparator(*p)) p = static_cast<unsigned char>(*p) < 0x80 ? p + 1 : nextCharacter(p);
  return p;
}

// Appends the components of `text`, folding "." and ".."; false when the result does not fit.
bool foldComponents(FoldedPath* folded, const char* text) {
  const char* end = text + std::strlen(text);
  for (const char* p = text; *p != '\0';) {
    while (isPathSeparator(*p)) p++;
    const char* start = p;
    p = componentEnd(p, end);
    int32_t n = static_cast<int32_t>(p - start);
    if (n == 0 || (n == 1 && start[0] == '.')) continue;
    if (n == 2 && start[0] == '.' && start[1] == '.') {
      if (folded->depth > 0) folded->length = folded->starts[--folded->depth];
      continue;
    }
    int32_t at = folded->length;
    if (folded->length > 1) at++;  // room for the separator before the component
    if (at + n >= FULL_PATH_SIZE - 1) return false;
    folded->starts[folded->depth++] = folded->length;
    if (folded->length > 1) folded->text[folded->length] = '/';
    std::memcpy(folded->text + at, start, n);
    folded->length = at + n;
  }
  return true;
}

// The current directory folded, kept while the directory stays the same: most full paths are of
// relative names.
const FoldedPath* foldedCurrentDirectory() {
  static char known[HOST_PATH_MAX];
  static FoldedPath folded;
  static bool valid;
  char base[HOST_PATH_MAX];
  if (!currentDirectory(base, sizeof base)) return nullptr;
  if (!valid || std::strcmp(base, known) != 0) {
    folded.text[0] = '/';
    folded.length = 1;
    folded.depth = 0;
    valid = foldComponents(&folded, base);
    if (!valid) return nullptr;
    std::strcpy(known, base);
  }
  return &folded;
}

// One handle kept from the last close for the next open: files are opened one after another, so
// most opens take no allocation. Exchanged atomically, as a host may call in from its threads.
std::atomic<FileHandle*> spareHandle{nullptr};

FileHandle* newHandle(int descriptor) {
  FileHandle* handle = spareHandle.exchange(nullptr, std::memory_order_acquire);
  if (handle == nullptr) handle = static_cast<FileHandle*>(heapAllocate(sizeof(FileHandle)));
  if (handle != nullptr) *handle = FileHandle{descriptor, 0, 0};
  return handle;
}

}  // namespace

const char* fullPath(const char* path) {
  static FoldedPath result;
  if (isPathSeparator(path[0])) {
    result.text[0] = '/';
    result.length = 1;
    result.depth = 0;
  } else {
    const FoldedPath* base = foldedCurrentDirectory();
    if (base == nullptr) return nullptr;
    result.length = base->length;
    result.depth = base->depth;
    std::memcpy(result.text, base->text, base->length);
    std::memcpy(result.starts, base->starts, sizeof(int32_t) * base->depth);
  }
  if (!foldComponents(&result, path)) return nullptr;
  size_t pathLength = std::strlen(path);
  if (pathLength > 0 && isPathSeparator(path[pathLength - 1]) && result.length > 1) result.text[result.length++] = '/';
  result.text[result.length] = '\0';
  return result.text;
}

FileHandle* openFile(const char* name, const char* mode) {
  char buffer[HOST_PATH_MAX];
  const char* hostName = hostPathOf(name, buffer, sizeof buffer);
  if (hostName == nullptr) return nullptr;
  int flags = mode[0] == 'w' ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
  // Without O_NONBLOCK the open of a FIFO waits for a writer that never comes; a regular file
  // ignores the flag, and anything else (a FIFO, a device, a directory) is refused here.
  int descriptor = open(hostName, flags | O_CLOEXEC | O_NONBLOCK, 0664);
  if (descriptor < 0) return nullptr;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return nullptr;
  }
  FileHandle* handle = newHandle(descriptor);
  if (handle == nullptr) {
    // No memory is no fault of the file: the compile stops as out of memory.
    close(descriptor);
    outOfMemory();
  }
  handle->length = status.st_size;
  handle->modified = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  return handle;
}

FileHandle* createNewFile(const char* name, bool* exists) {
  *exists = false;
  char buffer[HOST_PATH_MAX];
  const char* hostName = hostPathOf(name, buffer, sizeof buffer);
  if (hostName == nullptr) return nullptr;
  int descriptor = open(hostName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
  if (descriptor < 0) {
    *exists = errno == EEXIST;
    return nullptr;
  }
  FileHandle* handle = newHandle(descriptor);
  if (handle == nullptr) {
    close(descriptor);
    unlink(hostName);
    outOfMemory();
  }
  return handle;
}

int32_t closeFile(FileHandle* handle) {
  int descriptor = handle->descriptor;
  FileHandle* none = nullptr;
  if (!spareHandle.compare_exchange_strong(none, handle, std::memory_order_release)) std::free(handle);
  return close(descriptor);
}

int64_t seekFile(FileHandle* handle, int64_t offset, int32_t origin) {
  return lseek(handle->descriptor, offset, origin);
}

int64_t readFile(void* buffer, int64_t size, int64_t count, FileHandle* handle) {
  int64_t wanted = size * count;
  int64_t done = 0;
  while (done < wanted) {
    ssize_t n = read(handle->descriptor, static_cast<char*>(buffer) + done, wanted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t writeFile(const void* buffer, int64_t size, int64_t count, FileHandle* handle) {
  int64_t wanted = size * count;
  int64_t done = 0;
  while (done < wanted) {
    ssize_t n = write(handle->descriptor, static_cast<const char*>(buffer) + done, wanted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

const uint8_t* mapFile(FileHandle* handle, int64_t length) {
  if (length <= 0) return nullptr;
  void* data = mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE, handle->descriptor, 0);
  return data == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(data);
}

void unmapFile(const uint8_t* data, int64_t length) {
  if (data != nullptr) munmap(const_cast<uint8_t*>(data), static_cast<size_t>(length));
}

int32_t renameFile(const char* oldName, const char* newName) {
  char oldBuffer[HOST_PATH_MAX];
  char newBuffer[HOST_PATH_MAX];
  const char* hostOld = hostPathOf(oldName, oldBuffer, sizeof oldBuffer);
  const char* hostNew = hostPathOf(newName, newBuffer, sizeof newBuffer);
  if (hostOld == nullptr || hostNew == nullptr) return -1;
  return std::rename(hostOld, hostNew);
}

int32_t removeFile(const char* path) {
  char buffer[HOST_PATH_MAX];
  const char* hostName = hostPathOf(path, buffer, sizeof buffer);
  if (hostName == nullptr) return -1;
  return std::remove(hostName);
}

int32_t makeDirectory(const char* path) {
  char buffer[HOST_PATH_MAX];
  const char* hostName = hostPathOf(path, buffer, sizeof buffer);
  if (hostName == nullptr) return -1;
  return mkdir(hostName, 0777);
}

namespace {

uint32_t entryType(unsigned char type) {
  switch (type) {
    case DT_DIR: return S_IFDIR;
    case DT_REG: return S_IFREG;
    case DT_FIFO: return S_IFIFO;
    case DT_CHR: return S_IFCHR;
    case DT_BLK: return S_IFBLK;
    case DT_SOCK: return S_IFSOCK;
    default: return 0;  // a link is followed by a stat; an unknown type is asked of one
  }
}

bool isDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

bool readDirectory(const char* path, DirectoryEntryCall onEntry, void* context) {
  char pathBuffer[HOST_PATH_MAX];
  const char* hostName = hostPathOf(path, pathBuffer, sizeof pathBuffer);
  if (hostName == nullptr) return false;
  // The entries straight from the host, a buffer at a time: no stream to set up and no stat of it.
  // The buffer is static, as a host thread's stack may be small: compiles take turns, and no
  // listing starts inside another.
  constexpr size_t BUFFER_SIZE = 32768;
  alignas(8) static char buffer[BUFFER_SIZE];
  int descriptor = open(hostName, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;
  bool complete = true;
  for (;;) {
    ssize_t n = getdents64(descriptor, buffer, BUFFER_SIZE);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      complete = n == 0;
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (isDotEntry(entry->d_name)) continue;
      onEntry(context, entry->d_name, static_cast<uint32_t>(std::strlen(entry->d_name)), entryType(entry->d_type));
    }
  }
  close(descriptor);
  return complete;
}
