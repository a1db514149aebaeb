/*
 * Wraps malloc and free, so a block from here goes back through MemFree, never through delete.
 */
#include "core/Memory.h"

#include <cstdlib>
#include <cstring>

void* MemAlloc(size_t size) { return std::malloc(size); }
void MemFree(void* block) { std::free(block); }

char* MemCopyText(const char* text) {
  const size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(MemAlloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}
