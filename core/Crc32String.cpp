/*
 * Hashes a text into a key; letter case is not folded first.
 */
#include "core/Crc32String.h"

#include <cstring>

#include "os/Compression.h"

uint64_t Crc32String(const char* text) {
  if (!text) return 0;
  return os::Crc32(text, std::strlen(text));
}
