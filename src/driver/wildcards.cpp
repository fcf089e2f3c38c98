// Wildcard arguments expand to the matching names behind the directory prefix as typed; a
// pattern that matches nothing stays as it is and later fails as an ordinary name.
#include "driver/wildcards.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/compile_driver.h"
#include "platform/wildcard_match.h"
#include "support/arena.h"
#include "support/fatal_stops.h"
#include "support/multibyte_strings.h"

void* xrealloc(void* block, size_t size) {
  void* grown = heapReallocate(block, size);
  if (grown == nullptr) outOfMemory();
  return grown;
}

ArgumentList newArgumentList(int expected) {
  int capacity = expected + 1;
  ArgumentList list{static_cast<char**>(xrealloc(nullptr, sizeof(char*) * capacity)), 0, capacity};
  list.slots[0] = nullptr;
  return list;
}

void appendArgument(ArgumentList* list, const char* text, size_t length) {
  if (list->count + 2 > list->capacity) {
    // Doubled, so that a list of thousands of names is copied a few times, not at every name.
    list->capacity = list->capacity * 2 + 2;
    list->slots = static_cast<char**>(xrealloc(list->slots, sizeof(char*) * list->capacity));
  }
  char* copy = static_cast<char*>(heapAllocate(length + 1));
  if (copy == nullptr) outOfMemory();
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  list->slots[list->count++] = copy;
  list->slots[list->count] = nullptr;
}

UnfinishedArguments::~UnfinishedArguments() {
  if (list_ != nullptr) freeArgv(list_->count, list_->slots);
}

namespace {

bool isPattern(const char* argument) {
  return argument[0] != '-' && hasWildcard(argument) && std::strlen(argument) <= 260;
}

}  // namespace

void expandWildcards(int* count, char*** arguments) {
  // A list without a pattern and without an empty slot comes out as it went in.
  int plain = 0;
  while (plain < *count && (*arguments)[plain] != nullptr && !isPattern((*arguments)[plain])) plain++;
  if (plain == *count) return;
  ArgumentList list = newArgumentList(*count + 32);
  UnfinishedArguments unfinished(&list);
  for (int i = 0; i < *count; i++) {
    const char* argument = (*arguments)[i];
    if (argument == nullptr) continue;  // an empty string from the in-process caller
    size_t length = std::strlen(argument);
    if (!isPattern(argument)) {
      appendArgument(&list, argument, length);
      continue;
    }
    const char* separator = lastPathSeparator(argument);
    std::string prefix(argument, separator != nullptr ? separator + 1 - argument : 0);
    std::vector<std::string> matches = findMatchingFiles(argument);
    if (matches.empty()) {
      appendArgument(&list, argument, length);
      continue;
    }
    for (const std::string& match : matches) {
      std::string name = prefix + match;
      appendArgument(&list, name.c_str(), name.size());
    }
  }
  unfinished.handedOn();
  freeArgv(*count, *arguments);
  *count = list.count;
  *arguments = list.slots;
}
