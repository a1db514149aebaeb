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

// Largest coordinate a part's position, axes, box or surface may hold. Tracks span a few thousand
// units; far beyond that a float has no precision left for a contact, and values near the float's
// end overflow the kit's bounds so that one step against the body takes seconds.
constexpr float kMaxColCoordinate = 1e5f;

// Reads a .COL file through gFileInterface. False, with a log line naming the fault, when the
// file cannot be opened, its count is not 1 to 65535, it ends early, a surface is bad or a
// coordinate is not a number or lies beyond kMaxColCoordinate. A coordinate too small to be a
// normal float (a denormal, as exporters write for values near 0) reads as 0.
// A multi-part file without the export tag is read all the same, after a warning.
bool ReadColFile(const char* path, std::vector<TPhyColPart>* parts);
