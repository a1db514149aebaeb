/*
 * Builds a sectored world from one shared triangle list. Builder first sorts triangle numbers into
 * a tree of planes and sectors without touching the kit. BuildWorld then creates the world, gives
 * it that tree, and fills each sector with its own vertices and renumbered triangles. The filling
 * relies on b.sectors and the world's sectors having the same order.
 */
#include <algorithm>
#include <cfloat>
#include <map>

#include "gfx/World.h"
#include "gfx/WorldStream.h"
#include "modelwriter/ModelWriter.h"
#include "modelwriter/StreamBytes.h"

namespace modelwriter {
namespace {

float Axis(gfx::V3d v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

struct Builder {
  const WorldSpec& spec;
  int maxPerSector;
  std::vector<gfx::PlaneSector> planes;
  std::vector<std::vector<int32_t>> sectors;  // triangle numbers of each sector

  gfx::V3d Centre(int32_t t) const {
    const WorldTriangle& tri = spec.triangles[static_cast<size_t>(t)];
    return (spec.vertices[tri.vertex[0]] + spec.vertices[tri.vertex[1]] + spec.vertices[tri.vertex[2]]) * (1.0f / 3);
  }

  // The furthest vertex of the triangles along the axis, not the furthest centre, since a triangle
  // may reach across the plane.
  float Extent(const std::vector<int32_t>& tris, int axis, bool highest) const {
    float value = highest ? -FLT_MAX : FLT_MAX;
    for (int32_t t : tris)
      for (uint32_t v : spec.triangles[static_cast<size_t>(t)].vertex) {
        const float x = Axis(spec.vertices[v], axis);
        value = highest ? std::max(value, x) : std::min(value, x);
      }
    return value;
  }

  // Returns the node: a plane index, or ~sector.
  int32_t Split(std::vector<int32_t> tris) {
    // Leaves are appended as the recursion meets them, left before right, which gives the sector
    // numbering. The complement keeps them apart from plane indices: sector 0 returns -1, sector 1
    // returns -2.
    if (static_cast<int>(tris.size()) <= maxPerSector) {
      sectors.push_back(std::move(tris));
      return ~static_cast<int32_t>(sectors.size() - 1);
    }
    gfx::BBox box{Centre(tris[0]), Centre(tris[0])};
    for (int32_t t : tris) gfx::BBoxAddPoint(box, Centre(t));
    const gfx::V3d e = box.sup - box.inf;
    // On a tie x goes before y and y before z.
    const int axis = e.x >= e.y && e.x >= e.z ? 0 : e.y >= e.z ? 1 : 2;
    std::sort(tris.begin(), tris.end(), [&](int32_t a, int32_t b) { return Axis(Centre(a), axis) < Axis(Centre(b), axis); });
    // Splitting by count leaves neither half empty, even when all centres coincide, so the
    // recursion ends. Five triangles with a limit of 2 become 2 and 3, and the 3 become 1 and 2:
    // three sectors under two planes.
    const auto half = static_cast<std::ptrdiff_t>(tris.size() / 2);
    std::vector<int32_t> left(tris.begin(), tris.begin() + half), right(tris.begin() + half, tris.end());
    const auto node = static_cast<int32_t>(planes.size());
    gfx::PlaneSector p;
    p.axis = axis;
    p.value = Axis(Centre(right.front()), axis);
    // leftValue can lie beyond the plane's value and rightValue before it, so the two sides may
    // overlap.
    p.leftValue = Extent(left, axis, true);
    p.rightValue = Extent(right, axis, false);
    // The plane is stored before its children are split, so the root is plane 0 and parents
    // precede their children.
    planes.push_back(p);
    const int32_t l = Split(std::move(left));
    const int32_t r = Split(std::move(right));
    // Reached by index because the recursive calls may have grown the vector and moved its
    // elements.
    planes[static_cast<size_t>(node)].left = l;
    planes[static_cast<size_t>(node)].right = r;
    return node;
  }
};

}  // namespace

gfx::World* BuildWorld(const WorldSpec& spec, int maxPerSector) {
  // 21845 triangles with no shared corners have 65535 vertices, the most for which 16-bit vertex
  // numbers are sure to suffice.
  if (spec.triangles.empty() || maxPerSector < 1 || maxPerSector > 21845) return nullptr;
  Builder b{spec, maxPerSector, {}, {}};
  std::vector<int32_t> all(spec.triangles.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
  b.Split(std::move(all));
  gfx::BBox box{spec.vertices[0], spec.vertices[0]};
  for (gfx::V3d v : spec.vertices) gfx::BBoxAddPoint(box, v);
  gfx::World* world = gfx::World::Create(box);
  if (!world || !world->SetSectorTree(static_cast<int32_t>(b.sectors.size()), b.planes)) {
    gfx::World::Destroy(world);
    return nullptr;
  }
  world->flags = gfx::kGeometryPositions;
  if (!spec.prelit.empty()) world->flags |= gfx::kGeometryPrelit;
  if (!spec.texCoords.empty()) world->flags |= gfx::kGeometryTextured | 1u << 16;
  for (gfx::Material* m : spec.materials) world->AddMaterial(m);
  for (size_t s = 0; s < b.sectors.size(); ++s) {
    gfx::WorldSector* sector = world->Sectors()[s];
    std::map<uint32_t, uint16_t> local;  // the description's vertex number to the sector's
    if (!spec.texCoords.empty()) sector->texCoords.resize(1);
    for (int32_t t : b.sectors[s]) {
      const WorldTriangle& from = spec.triangles[static_cast<size_t>(t)];
      gfx::Triangle tri;
      tri.material = from.material;
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = from.vertex[k];
        // The candidate number is the next free place in the sector; emplace ignores it when the
        // vertex is already known. If vertex 70000 comes first it becomes 0, and later uses in
        // this sector find 0 again.
        const auto [it, added] = local.emplace(v, static_cast<uint16_t>(sector->vertices.size()));
        if (added) {
          sector->vertices.push_back(spec.vertices[v]);
          // Colours and texture coordinates grow in step with the vertices, so one index serves
          // all three.
          if (!spec.prelit.empty()) sector->prelit.push_back(spec.prelit[v]);
          if (!spec.texCoords.empty()) sector->texCoords[0].push_back(spec.texCoords[v]);
        }
        tri.vertex[k] = it->second;
      }
      sector->triangles.push_back(tri);
    }
    // Split makes no empty sector, so a first vertex exists.
    sector->box = {sector->vertices[0], sector->vertices[0]};
    for (gfx::V3d v : sector->vertices) gfx::BBoxAddPoint(sector->box, v);
  }
  return world;
}

std::string WorldBytes(const gfx::World& world) { return StreamBytes(gfx::WriteWorld, world); }

bool WriteWorldFile(const char* path, const gfx::World& world) { return StreamFile(gfx::WriteWorld, path, world); }

}  // namespace modelwriter
