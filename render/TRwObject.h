#pragma once
#include <cstdint>

namespace gfx {
class Clump;
}

// A model file read into a clump: the entry of the render engine's model cache, counting the
// entities that share it.
class TRwObject {
 public:
  // Reads the clump at path and places it at the interface world's origin (interface set) or
  // the track's; a file that cannot be read leaves the clump null, with a log line.
  TRwObject(const char* name, const char* path, int interface);
  ~TRwObject();
  TRwObject(const TRwObject&) = delete;
  TRwObject& operator=(const TRwObject&) = delete;

  uint8_t useCount = 1;
  gfx::Clump* clump = nullptr;
  char* name = nullptr;
};
