/*
 * Holds the making, sharing and editing of geometry data. Create sizes the arrays from the counts
 * and flags, and Destroy frees the geometry when its last reference goes. Unlock turns the bits
 * gathered by Lock into fresh bounding spheres and higher revision numbers. IsClosed and
 * PrelitIsOpaque keep their answers until the revision moves, so edits made without a lock leave
 * them as they were.
 */
#include "gfx/Geometry.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace gfx {

namespace {
constexpr int32_t kMaxVertices = 65536;  // triangles index vertices with 16 bits
}

Sphere BoundingSphereOf(const std::vector<V3d>& points) {
  if (points.empty()) return {};
  BBox box{points[0], points[0]};
  for (const V3d& p : points) BBoxAddPoint(box, p);
  // The radius needs a second pass, as the centre is known only once the box is complete. Points
  // (0,0,0), (4,0,0) and (0,2,0) give centre (2,1,0) and a radius of about 2.24.
  Sphere s{(box.sup + box.inf) * 0.5f, 0};
  for (const V3d& p : points) s.radius = std::max(s.radius, Length(p - s.center));
  return s;
}

Geometry* Geometry::Create(int32_t vertexCount, int32_t triangleCount, uint32_t flags) {
  if (vertexCount < 0 || vertexCount > kMaxVertices || triangleCount < 0) return nullptr;
  auto* g = new Geometry();
  if (!g->ConstructPlugins()) {
    delete g;
    return nullptr;
  }
  // An explicit set count in bits 16 to 23 wins; without one the textured flags give 2, 1 or 0.
  // The count is capped and written back so that flags and arrays agree: 0x04 is kept as
  // 0x00010004, and 0x00090004 becomes 0x00080004.
  int32_t sets = static_cast<int32_t>((flags >> 16) & 0xFF);
  if (sets == 0) sets = (flags & kGeometryTextured2) ? 2 : (flags & kGeometryTextured) ? 1 : 0;
  sets = std::min(sets, kMaxTexCoordSets);
  g->flags_ = (flags & 0xFF00FFFF) | (static_cast<uint32_t>(sets) << 16);
  g->vertexCount_ = vertexCount;
  g->triangles.resize(static_cast<size_t>(triangleCount));
  if (flags & kGeometryPrelit) g->prelit.resize(static_cast<size_t>(vertexCount));
  g->texCoords.assign(static_cast<size_t>(sets), std::vector<V2d>(static_cast<size_t>(vertexCount)));
  MorphTarget target;
  target.vertices.resize(static_cast<size_t>(vertexCount));
  if (flags & kGeometryNormals) target.normals.resize(static_cast<size_t>(vertexCount));
  g->morphTargets.push_back(std::move(target));
  return g;
}

Geometry::~Geometry() {
  // Each entry holds the reference taken in AddMaterial, so a material added twice is released
  // twice.
  for (Material* m : materials_) Material::Destroy(m);
}

void Geometry::Destroy(Geometry* geometry) {
  if (geometry && --geometry->refCount_ <= 0) delete geometry;
}

Geometry* Geometry::Lock(uint32_t what) {
  // Bits add up over several locks, and a single Unlock settles them all.
  locked_ |= what;
  return this;
}

Geometry* Geometry::Unlock() {
  if (locked_ & kLockVertices) ComputeBoundingSpheres();
  // A lock of the pre-lit colours alone moves this revision but leaves the spheres and the polygon
  // revision. Unlocking with nothing locked changes nothing.
  if (locked_) ++revision_;
  if (locked_ & kLockPolygons) ++polygonRevision_;
  locked_ = 0;
  return this;
}

int32_t Geometry::AddMorphTargets(int32_t count) {
  const auto first = static_cast<int32_t>(morphTargets.size());
  // Needs at least one target to copy, which Create provides. push_back copes with an argument
  // from its own vector, even when it has to grow.
  for (int32_t i = 0; i < count; ++i) morphTargets.push_back(morphTargets.front());
  return first;
}

namespace {

bool PositionLess(const V3d& a, const V3d& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); }

bool ClosesASolid(const std::vector<V3d>& positions, const std::vector<Triangle>& triangles) {
  if (triangles.empty()) return false;
  // Vertices split for their colours or texture coordinates are one corner of the shape.
  std::vector<V3d> corners = positions;
  std::sort(corners.begin(), corners.end(), PositionLess);
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  // Gives vertices at the same position the same number, their place in the sorted corners, so
  // edges match across split vertices.
  const auto corner = [&](uint16_t vertex) {
    return static_cast<uint32_t>(
        std::lower_bound(corners.begin(), corners.end(), positions[vertex], PositionLess) - corners.begin());
  };
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  double volume = 0;
  for (const Triangle& t : triangles) {
    if (t.vertex[0] >= positions.size() || t.vertex[1] >= positions.size() || t.vertex[2] >= positions.size())
      return false;
    const uint32_t c[3] = {corner(t.vertex[0]), corner(t.vertex[1]), corner(t.vertex[2])};
    // A triangle with two corners in one place has no area and would add an edge from a corner to
    // itself.
    if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) return false;
    for (int i = 0; i < 3; ++i) edges.emplace_back(c[i], c[(i + 1) % 3]);
    const V3d& a = positions[t.vertex[0]];
    const V3d& b = positions[t.vertex[1]];
    const V3d& d = positions[t.vertex[2]];
    // Adds six times the signed volume of the tetrahedron between the triangle and the origin. For
    // corners at the origin and one unit along each axis, the slanted face gives 1 and the other
    // three give 0. Only the sign of the sum matters, so it is not divided by 6.
    volume += double(a.x) * (double(b.y) * d.z - double(b.z) * d.y) - double(a.y) * (double(b.x) * d.z - double(b.z) * d.x) +
              double(a.z) * (double(b.x) * d.y - double(b.y) * d.x);
  }
  std::sort(edges.begin(), edges.end());
  // Equal neighbours after sorting mean that two triangles run an edge the same way, from a
  // flipped face or a third triangle on that edge. After this, an edge from 2 to 5 needs its one
  // partner from 5 to 2; a missing partner is a hole.
  if (std::adjacent_find(edges.begin(), edges.end()) != edges.end()) return false;
  for (const auto& [from, to] : edges)
    if (!std::binary_search(edges.begin(), edges.end(), std::pair{to, from})) return false;
  return volume > 0;
}

}  // namespace

bool Geometry::IsClosed() const {
  return Remembered(closed_,
                    [this] { return !morphTargets.empty() && ClosesASolid(morphTargets.front().vertices, triangles); });
}

bool Geometry::PrelitIsOpaque() const {
  return Remembered(prelitOpaque_, [this] {
    return std::all_of(prelit.begin(), prelit.end(), [](const Rgba& colour) { return colour.alpha == 255; });
  });
}

void Geometry::ComputeBoundingSpheres() {
  for (MorphTarget& t : morphTargets) t.boundingSphere = BoundingSphereOf(t.vertices);
}

// The returned index is what a triangle's material field refers to. Adding the same material again
// makes a new entry, and null gives -1 and adds nothing.
int32_t Geometry::AddMaterial(Material* material) {
  if (!material) return -1;
  material->AddRef();
  materials_.push_back(material);
  return static_cast<int32_t>(materials_.size()) - 1;
}

}  // namespace gfx
