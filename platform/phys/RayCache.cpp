#include "phys/RayCache.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <optional>

#include "phys/EnvironmentImpl.h"

namespace phys {
namespace {

// How far around a ray its mesh leaves are gathered, and for how many casts ahead along the way
// it moved since the last: a hover ray moves up to half a unit a step, mostly along the track, so
// one walk of the tree serves many casts and the box holds few leaves.
constexpr btScalar kGatherReach = 1.0f;
constexpr btScalar kCastsAhead = 8;

// A triangle of a mesh, read as Bullet's own walk reads it for its ray test; false when the
// mesh has no such triangle.
bool MeshTriangle(const btStridingMeshInterface& mesh, int part, int index, btVector3 corners[3]) {
  if (part < 0 || part >= mesh.getNumSubParts() || index < 0) return false;
  const unsigned char* vertices;
  const unsigned char* indices;
  int vertexCount, vertexStride, indexStride, faceCount;
  PHY_ScalarType vertexType, indexType;
  mesh.getLockedReadOnlyVertexIndexBase(&vertices, vertexCount, vertexType, vertexStride, &indices, indexStride,
                                        faceCount, indexType, part);
  bool known = index < faceCount;
  const btVector3& scaling = mesh.getScaling();
  const unsigned char* face = indices + size_t(index) * size_t(indexStride);
  for (int j = 0; j < 3 && known; ++j) {
    int vertex = -1;
    switch (indexType) {
      case PHY_INTEGER: vertex = int(reinterpret_cast<const unsigned int*>(face)[j]); break;
      case PHY_SHORT: vertex = reinterpret_cast<const unsigned short*>(face)[j]; break;
      case PHY_UCHAR: vertex = face[j]; break;
      default: break;
    }
    known = vertex >= 0 && vertex < vertexCount;
    if (!known) break;
    const unsigned char* at = vertices + size_t(vertex) * size_t(vertexStride);
    if (vertexType == PHY_FLOAT) {
      const auto* v = reinterpret_cast<const float*>(at);
      corners[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
    } else {
      const auto* v = reinterpret_cast<const double*>(at);
      corners[j] = btVector3(btScalar(v[0]) * scaling.getX(), btScalar(v[1]) * scaling.getY(),
                             btScalar(v[2]) * scaling.getZ());
    }
  }
  mesh.unLockReadOnlyVertexBase(part);
  return known;
}

// Hands a mesh's triangle hits to the ray's result as Bullet's own ray test of a mesh does.
class MeshHits : public btTriangleRaycastCallback {
 public:
  MeshHits(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result,
           const btCollisionObject& object)
      : btTriangleRaycastCallback(from, to, result.m_flags), result_(result), object_(object) {
    m_hitFraction = result.m_closestHitFraction;
  }
  btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override {
    btCollisionWorld::LocalShapeInfo shape{part, triangle};
    btCollisionWorld::LocalRayResult hit(&object_, &shape, object_.getWorldTransform().getBasis() * normal, fraction);
    return result_.addSingleResult(hit, true);
  }

 private:
  btCollisionWorld::RayResultCallback& result_;
  const btCollisionObject& object_;
};

// The ray from source to target as Bullet's box test takes it: its direction's inverse, the
// signs of that inverse and its length along the direction.
struct RaySlabs {
  RaySlabs(const btVector3& source, const btVector3& target) {
    inverse = target - source;
    inverse.normalize();
    reach = inverse.dot(target - source);
    for (int i = 0; i < 3; ++i) {
      inverse[i] = inverse[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / inverse[i];
      sign[i] = inverse[i] < 0;
    }
  }
  btVector3 inverse;
  unsigned int sign[3];
  btScalar reach;
};

bool Holds(const RayCache::Mesh& near, const unsigned short low[3], const unsigned short high[3]) {
  for (int i = 0; i < 3; ++i)
    if (low[i] < near.low[i] || high[i] > near.high[i]) return false;
  return true;
}

// The leaves whose boxes meet the cache's box, in the tree's order: Bullet's own stackless walk,
// its boxes only.
void Gather(btQuantizedBvh& tree, RayCache::Mesh& near) {
  const QuantizedNodeArray& nodes = tree.getQuantizedNodeArray();
  near.leaves.clear();
  for (int i = 0; i < nodes.size();) {
    const btQuantizedBvhNode& node = nodes[i];
    const bool meets =
        testQuantizedAabbAgainstQuantizedAabb(near.low, near.high, node.m_quantizedAabbMin, node.m_quantizedAabbMax);
    if (node.isLeafNode() && meets) near.leaves.push_back(i);
    i += meets || node.isLeafNode() ? 1 : node.getEscapeIndex();
  }
}

// The ray against a triangle mesh, as Bullet's ray test of one object does. Bullet's walk tests a
// leaf only when every node above it passed the same tests, and each node's box holds its
// children's, so a leaf is tested exactly when its own box passes: the cached leaves are put
// through those two tests, in the tree's order.
void MeshRay(const btTransform& from, const btTransform& to, const btCollisionObject& object,
             btBvhTriangleMeshShape& shape, btCollisionWorld::RayResultCallback& result, RayCache& cache) {
  const btTransform toLocal = object.getWorldTransform().inverse();
  const btVector3 source = toLocal * from.getOrigin();
  const btVector3 target = toLocal * to.getOrigin();
  btOptimizedBvh* tree = shape.getOptimizedBvh();
  if (!tree || !tree->isQuantized()) {
    MeshHits hits(source, target, result, object);
    shape.performRaycast(&hits, source, target);
    return;
  }
  btVector3 low = source, high = source;
  low.setMin(target);
  high.setMax(target);
  unsigned short rayLow[3], rayHigh[3];
  tree->quantizeWithClamp(rayLow, low, 0);
  tree->quantizeWithClamp(rayHigh, high, 1);

  const uint32_t id = BodyOf(&object)->State().id;
  auto near = std::ranges::find_if(cache.meshes, [&](const RayCache::Mesh& m) { return m.body == id && m.tree == tree; });
  if (near == cache.meshes.end()) {
    near = cache.meshes.emplace(near);
    near->body = id;
    near->lastStart = FromBt(source);
    near->tree = tree;
  }
  if (!Holds(*near, rayLow, rayHigh)) {
    // A ray put somewhere else (a pod placed again) gives no way to follow.
    btVector3 moved = source - ToBt(near->lastStart);
    if (moved.length2() > kGatherReach * kGatherReach * 4) moved.setZero();
    const btVector3 ahead = moved * kCastsAhead;
    const btVector3 margin(kGatherReach, kGatherReach, kGatherReach);
    btVector3 gatherLow = low, gatherHigh = high;
    gatherLow.setMin(low + ahead);
    gatherHigh.setMax(high + ahead);
    tree->quantizeWithClamp(near->low, gatherLow - margin, 0);
    tree->quantizeWithClamp(near->high, gatherHigh + margin, 1);
    Gather(*tree, *near);
  }
  near->lastStart = FromBt(source);
  const QuantizedNodeArray& nodes = tree->getQuantizedNodeArray();
  const btStridingMeshInterface& mesh = *shape.getMeshInterface();
  // Most rays meet no leaf of a mesh near them but the one they hover over: what a leaf's and a
  // triangle's tests need of the ray is made at the first leaf its box meets.
  std::optional<MeshHits> hits;
  std::optional<RaySlabs> slabs;
  for (const int32_t leaf : near->leaves) {
    const btQuantizedBvhNode& node = nodes[leaf];
    if (!testQuantizedAabbAgainstQuantizedAabb(rayLow, rayHigh, node.m_quantizedAabbMin, node.m_quantizedAabbMax))
      continue;
    if (!hits) {
      hits.emplace(source, target, result, object);
      slabs.emplace(source, target);
    }
    const btVector3 bounds[2] = {tree->unQuantize(node.m_quantizedAabbMin), tree->unQuantize(node.m_quantizedAabbMax)};
    btScalar entry = 1;
    if (!btRayAabb2(source, slabs->inverse, slabs->sign, bounds, entry, 0, slabs->reach)) continue;
    btVector3 corners[3];
    if (MeshTriangle(mesh, node.getPartId(), node.getTriangleIndex(), corners))
      hits->processTriangle(corners, node.getPartId(), node.getTriangleIndex());
  }
}

// The broadphase's walk of btCollisionWorld::rayTest, with the same culling data and order.
class CachedRayWalk : public btBroadphaseRayCallback {
 public:
  CachedRayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result,
                RayCache& cache)
      : result_(result), cache_(cache) {
    from_.setIdentity();
    from_.setOrigin(from);
    to_.setIdentity();
    to_.setOrigin(to);
    const RaySlabs slabs(from, to);
    m_rayDirectionInverse = slabs.inverse;
    for (int i = 0; i < 3; ++i) m_signs[i] = slabs.sign[i];
    m_lambda_max = slabs.reach;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (result_.m_closestHitFraction == btScalar(0)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result_.needsCollision(object->getBroadphaseHandle())) return true;
    btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
      MeshRay(from_, to_, *object, *static_cast<btBvhTriangleMeshShape*>(shape), result_, cache_);
    else
      btCollisionWorld::rayTestSingle(from_, to_, object, shape, object->getWorldTransform(), result_);
    return true;
  }

 private:
  btTransform from_;
  btTransform to_;
  btCollisionWorld::RayResultCallback& result_;
  RayCache& cache_;
};

}  // namespace

void CastCachedRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& result, RayCache& cache) {
  CachedRayWalk walk(from, to, result, cache);
  world.getBroadphase()->rayTest(from, to, walk);
}

}  // namespace phys
