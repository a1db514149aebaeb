#pragma once
#include <string>
#include <vector>

#include "gfx/Stream.h"

namespace modelwriter {

// What a kit writer writes, as bytes in memory or as a file through the file-function table.
template <class T>
std::string StreamBytes(bool (*write)(gfx::Stream&, const T&), const T& object) {
  std::vector<uint8_t> bytes;
  gfx::Stream* s = gfx::Stream::OpenMemoryWrite(&bytes);
  const bool ok = write(*s, object);
  gfx::Stream::Close(s);
  return ok ? std::string(bytes.begin(), bytes.end()) : std::string();
}

template <class T>
bool StreamFile(bool (*write)(gfx::Stream&, const T&), const char* path, const T& object) {
  gfx::Stream* s = gfx::Stream::OpenFile(path, gfx::Stream::Access::Write);
  if (!s) return false;
  const bool ok = write(*s, object);
  gfx::Stream::Close(s);
  return ok;
}

}  // namespace modelwriter
