/*
 * Builds simple collision surfaces and packs them into the bytes of collision and parameter files.
 * ColPart::Box serialises a BoxSurface into a part, and ColFile lays such parts one after another.
 * Nothing here touches the disk; the callers get strings.
 */
#include "tools/phyfixtures/PhyFixtures.h"

#include "tools/bytewriter/ByteWriter.h"

#include <algorithm>
#include <cstring>

namespace phyfixtures {
namespace {

using bytewriter::PutF32;
using bytewriter::PutU32;

void PutVec(std::string& out, phys::Vec3 v) {
  PutF32(out, v.x);
  PutF32(out, v.y);
  PutF32(out, v.z);
}

}  // namespace

phys::CompactSurface BoxSurface(phys::Vec3 lo, phys::Vec3 hi) {
  phys::SurfacePiece piece;
  for (int i = 0; i < 8; ++i)
    piece.vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  // Two triangles per face, wound outward.
  piece.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return {{piece}};
}

// One cell gives four vertices and two triangles.
phys::CompactSurface FloorSurface(float half, float z) { return GridSurface(half, 1, z); }

phys::CompactSurface GridSurface(float half, int cells, float z) {
  phys::SurfacePiece piece;
  // With half 10 and 4 cells the step is 5 and the vertices run from -10 to 10. cells must be at
  // least 1.
  const float step = 2 * half / float(cells);
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) piece.vertices.push_back({-half + i * step, -half + j * step, z});
  // Vertices are stored row by row, cells + 1 to a row: with 2 cells, at(1, 1) is 4.
  const auto at = [cells](int i, int j) { return uint32_t(j * (cells + 1) + i); };
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i)
      piece.indices.insert(piece.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1),
                                                 at(i, j + 1)});
  return {{piece}};
}

ColPart ColPart::Box(const std::string& name, phys::Vec3 lo, phys::Vec3 hi, int hoverFlag, int kind) {
  ColPart part;
  part.hoverFlag = hoverFlag;
  part.kind = kind;
  part.name = name;
  part.min = lo;
  part.max = hi;
  // The surface is kept as serialised bytes, so changing min or max afterwards does not change it.
  part.surface = phys::SerializeCompactSurface(BoxSurface(lo, hi));
  return part;
}

std::string ColFile(const std::vector<ColPart>& parts, const char* tag) {
  std::string out;
  PutU32(out, uint32_t(parts.size()));
  if (parts.size() > 1) {
    char tagBytes[14] = {};
    // A tag shorter than 14 characters is padded with zeros; a longer one is cut and then has no
    // NUL.
    std::memcpy(tagBytes, tag, std::min(std::strlen(tag), sizeof tagBytes));
    out.append(tagBytes, sizeof tagBytes);
  }
  for (const ColPart& part : parts) {
    PutU32(out, uint32_t(part.hoverFlag));
    PutU32(out, uint32_t(part.kind));
    char name[256] = {};
    // Copying at most 255 characters into the zeroed field keeps its last byte NUL.
    std::strncpy(name, part.name.c_str(), sizeof name - 1);
    out.append(name, sizeof name);
    PutVec(out, part.position);
    for (const phys::Vec3& row : part.rows) PutVec(out, row);
    PutVec(out, part.min);
    PutVec(out, part.max);
    // The surface varies in length, so its size goes before it; the fields up to here take 340
    // bytes per part.
    PutU32(out, uint32_t(part.surface.size()));
    out.append(part.surface.begin(), part.surface.end());
  }
  return out;
}

std::string IniText(std::initializer_list<std::pair<const char*, std::string>> entries) {
  std::string out;
  // A quoted value goes after a tab: after a blank the key would run to the quote.
  for (const auto& [key, value] : entries)
    out += std::string(key) + (value.starts_with('"') ? "\t" : " ") + value + "\n";
  return out;
}

}  // namespace phyfixtures
