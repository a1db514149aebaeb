/*
 * Measures the text and copies it with its NUL; text must not be null.
 */
#include "sound/lib/SoundText.h"

#include <cstring>

#include "core/Memory.h"

char* CopyText(const char* text) {
  const size_t length = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(MemAlloc(length));
  if (copy) std::memcpy(copy, text, length);
  return copy;
}
