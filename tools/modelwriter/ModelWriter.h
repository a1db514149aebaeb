#pragma once
#include <string>
#include <vector>

#include "gfx/Geometry.h"

namespace gfx {
class Atomic;
class Clump;
class Frame;
class World;
}  // namespace gfx

namespace modelwriter {

// A mesh given as plain arrays; empty arrays are left out of the geometry.
struct MeshSpec {
  std::vector<gfx::V3d> vertices;
  std::vector<gfx::V3d> normals;
  std::vector<gfx::Rgba> prelit;
  std::vector<std::vector<gfx::V2d>> texCoords;  // one array per set
  std::vector<gfx::Triangle> triangles;
};

// A geometry holding the mesh, its bounding sphere computed, and one reference of each material.
gfx::Geometry* BuildGeometry(const MeshSpec& mesh, const std::vector<gfx::Material*>& materials);

// A material named through the program's plugin (when attached), with a texture known only by
// its name and mask name (no pixels) when textureName is given.
gfx::Material* BuildMaterial(const char* name, gfx::Rgba color, const char* textureName = nullptr,
                             const char* maskName = nullptr);

// The twelve triangles of an axis-aligned box, facing outwards, all of material 0.
MeshSpec BoxMesh(gfx::V3d min, gfx::V3d max);

// An atomic on the frame, named through the program's plugin, added to the clump.
gfx::Atomic* AddAtomic(gfx::Clump& clump, gfx::Frame* frame, gfx::Geometry* geometry, const char* name);

// The clump as a stream chunk, and as a file written through the file-function table.
std::string ClumpBytes(const gfx::Clump& clump);
bool WriteClumpFile(const char* path, const gfx::Clump& clump);

// A triangle of a whole world, whose vertex numbers may pass 16 bits (sectors renumber them).
struct WorldTriangle {
  uint32_t vertex[3] = {0, 0, 0};
  uint16_t material = 0;
};

// Static geometry of a world given as triangles over shared vertices. Pre-lit colours and
// texture coordinates, when given, have one entry per vertex.
struct WorldSpec {
  std::vector<gfx::V3d> vertices;
  std::vector<gfx::Rgba> prelit;
  std::vector<gfx::V2d> texCoords;
  std::vector<WorldTriangle> triangles;
  std::vector<gfx::Material*> materials;
};

// A world whose triangles are split into sectors of at most maxPerSector triangles by planes
// through the median triangle centre along the widest axis, numbered in the order of the
// tree's walk. Each sector holds its own copies of its triangles' vertices.
gfx::World* BuildWorld(const WorldSpec& spec, int maxPerSector);

// The world as a stream chunk, and as a file written through the file-function table.
std::string WorldBytes(const gfx::World& world);
bool WriteWorldFile(const char* path, const gfx::World& world);

}  // namespace modelwriter
