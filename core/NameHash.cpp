/*
 * Hashes a name byte by byte; null counts as just the terminating zero.
 */
#include "core/NameHash.h"

#include <bit>

uint64_t NameHash64(uint64_t start, const char* name) {
  uint64_t h = start;
  const char* p = name ? name : "";
  for (;; ++p) {
    h = std::rotl(h, 7) ^ static_cast<unsigned char>(*p);
    if (*p == '\0') break;
  }
  return h;
}
