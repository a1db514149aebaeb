#pragma once
// Writers of physics data files for tests, benchmarks and the demo data: collision surfaces,
// .COL files and parameter files.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "phys/CompactSurface.h"

namespace phyfixtures {

// A closed box of 12 triangles between min and max.
phys::CompactSurface BoxSurface(phys::Vec3 min, phys::Vec3 max);
// A flat square of two triangles at height z, from -half to +half on x and y.
phys::CompactSurface FloorSurface(float half, float z);
// The same square cut into cells × cells squares of two triangles each.
phys::CompactSurface GridSurface(float half, int cells, float z);

// One part of a .COL file.
struct ColPart {
  int hoverFlag = 0;
  int kind = 0;
  std::string name;
  phys::Vec3 position;
  phys::Vec3 rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // right, up, at
  phys::Vec3 min{-1, -1, -1};
  phys::Vec3 max{1, 1, 1};
  std::vector<uint8_t> surface;  // the compact surface bytes

  // A part whose surface and box are the given box.
  static ColPart Box(const std::string& name, phys::Vec3 min, phys::Vec3 max, int hoverFlag = 0, int kind = 0);
};

// The bytes of a .COL file: count, the export tag when there is more than one part, the parts.
// tag replaces the export tag (14 bytes are always written).
std::string ColFile(const std::vector<ColPart>& parts, const char* tag = "IdExport v2.0");

// The text of a parameter file: one "key value" line each.
std::string IniText(std::initializer_list<std::pair<const char*, std::string>> entries);

}  // namespace phyfixtures
