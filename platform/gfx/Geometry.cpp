#include "gfx/Geometry.h"

#include <algorithm>

namespace gfx {

namespace {
constexpr int32_t kMaxVertices = 65536;  // triangles index vertices with 16 bits
}

Sphere BoundingSphereOf(const std::vector<V3d>& points) {
  if (points.empty()) return {};
  BBox box{points[0], points[0]};
  for (const V3d& p : points) BBoxAddPoint(box, p);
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
  for (Material* m : materials_) Material::Destroy(m);
}

void Geometry::Destroy(Geometry* geometry) {
  if (geometry && --geometry->refCount_ <= 0) delete geometry;
}

Geometry* Geometry::Lock(uint32_t what) {
  locked_ |= what;
  return this;
}

Geometry* Geometry::Unlock() {
  if (locked_ & kLockVertices) ComputeBoundingSpheres();
  if (locked_) ++revision_;
  locked_ = 0;
  return this;
}

int32_t Geometry::AddMorphTargets(int32_t count) {
  const auto first = static_cast<int32_t>(morphTargets.size());
  for (int32_t i = 0; i < count; ++i) morphTargets.push_back(morphTargets.front());
  return first;
}

void Geometry::ComputeBoundingSpheres() {
  for (MorphTarget& t : morphTargets) t.boundingSphere = BoundingSphereOf(t.vertices);
}

int32_t Geometry::AddMaterial(Material* material) {
  if (!material) return -1;
  material->AddRef();
  materials_.push_back(material);
  return static_cast<int32_t>(materials_.size()) - 1;
}

}  // namespace gfx
