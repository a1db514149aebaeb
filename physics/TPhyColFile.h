#pragma once
#include <cstdint>
#include <vector>

#include "phys/CompactSurface.h"

// One part of a .COL collision file: its 340-byte header and its collision surface.
struct TPhyColPart {
  int32_t hoverFlag = 0;
  int32_t kind = 0;
  char name[256] = {};
  phys::Vec3 position;
  phys::Vec3 rows[3];  // the part's x (right), y (up) and z (at) axes
  phys::Vec3 min;
  phys::Vec3 max;
  phys::CompactSurface surface;
};

// Largest number of parts a file may hold: part indices are 16 bits wide.
constexpr int32_t kMaxColParts = 65535;

// Reads a .COL file through gFileInterface. False, with a log line naming the fault, when the
// file cannot be opened, its count is not 1 to 65535, it ends early or a surface is bad.
// A multi-part file without the export tag is read all the same, after a warning.
bool ReadColFile(const char* path, std::vector<TPhyColPart>* parts);
