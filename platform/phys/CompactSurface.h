#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "phys/Math.h"

namespace phys {

// A collision surface in the kit's compact layout: pieces of triangles in part space.
// Serialised as "SVCS", u32 version 1, u32 piece count, then per piece: u32 vertex count,
// that many float[3], u32 triangle count, that many u32[3] vertex indices (little-endian).
struct SurfacePiece {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
};

struct CompactSurface {
  std::vector<SurfacePiece> pieces;
};

// Fills out from exactly size bytes. False on any fault (bad tag or version, no pieces, a count
// beyond the bytes, an index beyond its piece, bytes left over); out is then unspecified.
bool ParseCompactSurface(const uint8_t* bytes, size_t size, CompactSurface* out);

std::vector<uint8_t> SerializeCompactSurface(const CompactSurface& surface);

}  // namespace phys
