/*
 * Cuts the first line out of a buffer in place.
 */
#include "core/LineCut.h"

#include <cstring>

size_t CutLine(char* buffer, size_t n) {
  size_t dropped = 0;
  for (size_t i = 0; i < n;) {
    if (buffer[i] == '\n') {
      buffer[i + 1] = '\0';
      // For "a", CR, LF the LF has moved to index 1: 1 + 1 + 1 = 3 bytes used.
      return i + 1 + dropped;
    }
    if (buffer[i] == '\r' && i + 1 < n && buffer[i + 1] == '\n') {
      std::memmove(buffer + i, buffer + i + 1, n - i - 1);
      --n;
      ++dropped;
      continue;
    }
    ++i;
  }
  buffer[n] = '\0';
  return n + dropped;
}
